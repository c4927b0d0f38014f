# cmake -DPROGRAM=tunola -DVERSION=x -DOUT=tunola.1 -P ManPage.cmake
# Writes the manual page from the program's own --help, so that the two never disagree.
execute_process(COMMAND ${CMAKE_COMMAND} -E env QT_QPA_PLATFORM=offscreen ${PROGRAM} --help
  OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed: ${rc}")
endif()

# troff: a backslash is an escape, a line starting with . or ' is a request, - is a hyphen.
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
string(REGEX REPLACE "\n([.'])" "\n\\\\&\\1" help "\n${help}")

# The usage lines open --help; the rest describes the input, the options and the formats.
string(REGEX MATCH "^\n(usage: [^\n]*\n(  [^\n]*\n)*)" synopsis "${help}")
string(LENGTH "${synopsis}" cut)
string(SUBSTRING "${help}" ${cut} -1 description)
string(REGEX REPLACE "^\nusage: " "" synopsis "${synopsis}")
string(REGEX REPLACE "\n +" "\n" synopsis "${synopsis}")
string(REPLACE "\n" "\n.br\n" synopsis "${synopsis}")
string(REGEX REPLACE "\n  (\\\\-?\\.?[a-z0-9]+) +" "\n.TP\n.B \\1\n" description "${description}")

# The date of the release, not of the build (string(TIMESTAMP) honours SOURCE_DATE_EPOCH).
string(TIMESTAMP today "%Y-%m-%d" UTC)
file(WRITE ${OUT} ".TH TUNOLA 1 \"${today}\" \"Tunola ${VERSION}\" \"User Commands\"
.SH NAME
tunola \\- write, play, print and convert scores in numbered musical notation (jianpu)
.SH SYNOPSIS
.B tunola
[\\fIFILE\\fR...]
.br
${synopsis}
.SH DESCRIPTION
Without options,
.B tunola
starts the score editor and opens the files given (documents .lfx and .lfm, score texts,
MIDI files and MusicXML).
With \\fB\\-o\\fR, \\fB\\-\\-play\\fR or \\fB\\-\\-print\\fR it works on the command line, without a display.
.PP
${description}
.SH EXIT STATUS
0 when the work is done; 1 when it could not be done (the reason is printed on standard error and an
existing output file is left as it was); 2 when the command line itself is wrong.
.SH FILES
.TP
.I ~/.config/tunola
settings of the editor.
.TP
.I ~/.local/share/tunola
the score library, recovery copies and the editor's work folder.
.TP
.I /usr/lib/tunola
the program folder: the programs, notation fonts, languages, examples and pictures.
.SH EXAMPLES
.nf
tunola \\-o hymn.pdf hymn.lfx
tunola \\-o hymn.mid \\-\\-transpose 2 hymn.lfx
tunola \\-o song.lfx song.musicxml
tunola \\-\\-print hymn.lfx \\-\\-pages 2\\-3 \\-\\-center
.fi
")
