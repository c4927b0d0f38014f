#include "shell/cli/Cli.h"

#include "music/MusicXmlContainer.h"
#include "output/PageExport.h"
#include "render/DrawContext.h"
#include "render/PictureAccess.h"
#include "shell/cli/Exporters.h"
#include "shell/cli/MidiCommands.h"
#include "shell/cli/MidiImportCommands.h"
#include "shell/cli/MusicXmlCommands.h"
#include "shell/core/AppPaths.h"
#include "store/Document.h"
#include "store/FileOps.h"
#include "store/LegacyConvert.h"
#include "store/ScoreText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cmath>
#include <cstdio>
#include <memory>
#include <new>
#include <optional>

namespace tunola::cli {

namespace {

    struct Options {
        QString out;
        QString in;
        int page = 1;
        double zoom = 1;
        bool help = false;
        bool version = false;
        bool play = false; // --play: play IN instead of writing OUT
        bool print = false; // --print: send IN to a printer instead of writing OUT
        PrintRequest printing;
        bool printOptionSeen = false; // --printer, --pages, --fit or --center
        QString tracks; // --tracks 1,3: the tracks of a MIDI file to import
        QString time; // --time 3/4: the time signature a MIDI file is cut into bars by
        std::optional<int> transpose; // --transpose N: every note record moved by N semitones
        // --allow-local-pictures: pictures from anywhere on this computer are drawn, not only those of
        // the program's picture folders and of the input's own folder.
        bool allowLocalPictures = false;
    };

    std::optional<Options> parse(const QStringList& args, QString& error)
    {
        Options o;
        for (qsizetype i = 1; i < args.size(); ++i) {
            const QString& a = args[i];
            const auto value = [&](const char* what) -> std::optional<QString> {
                if (i + 1 >= args.size()) {
                    error = QStringLiteral("%1 needs a value").arg(QLatin1String(what));
                    return std::nullopt;
                }
                return args[++i];
            };
            if (a == u"--help" || a == u"-h") {
                o.help = true;
            } else if (a == u"--version") {
                o.version = true;
            } else if (a == u"--play") {
                o.play = true;
            } else if (a == u"--print") {
                o.print = true;
            } else if (a == u"--printer" || a == u"--pages") {
                const auto v = value(a == u"--printer" ? "--printer" : "--pages");
                if (!v)
                    return std::nullopt;
                (a == u"--printer" ? o.printing.printer : o.printing.pages) = *v;
                o.printOptionSeen = true;
            } else if (a == u"--allow-local-pictures") {
                o.allowLocalPictures = true;
                o.printing.allowLocalPictures = true;
            } else if (a == u"--fit") {
                o.printing.fit = true;
                o.printOptionSeen = true;
            } else if (a == u"--center") {
                o.printing.center = true;
                o.printOptionSeen = true;
            } else if (a == u"-o") {
                const auto v = value("-o");
                if (!v)
                    return std::nullopt;
                o.out = *v;
            } else if (a == u"--page") {
                const auto v = value("--page");
                bool ok = false;
                o.page = v ? v->toInt(&ok) : 0;
                if (!ok || o.page < 1) {
                    if (error.isEmpty())
                        error = QStringLiteral("--page needs a page number from 1");
                    return std::nullopt;
                }
            } else if (a == u"--zoom") {
                const auto v = value("--zoom");
                bool ok = false;
                o.zoom = v ? v->toDouble(&ok) : 0;
                // How large a zoom may be depends on the page: that is checked once it is known.
                if (!ok || !(o.zoom > 0) || !std::isfinite(o.zoom)) {
                    if (error.isEmpty())
                        error = QStringLiteral("--zoom needs a number above 0, such as 2 or 0.5");
                    return std::nullopt;
                }
            } else if (a == u"--tracks" || a == u"--time") {
                const auto v = value(a == u"--tracks" ? "--tracks" : "--time");
                if (!v)
                    return std::nullopt;
                (a == u"--tracks" ? o.tracks : o.time) = *v;
            } else if (a == u"--transpose") {
                const auto v = value("--transpose");
                bool ok = false;
                const int n = v ? v->toInt(&ok) : 0;
                if (!ok || n < -48 || n > 48) {
                    if (error.isEmpty())
                        error = QStringLiteral("--transpose needs a number of semitones from -48 to 48");
                    return std::nullopt;
                }
                o.transpose = n;
            } else if (a.startsWith(u'-') && a.size() > 1) {
                error = QStringLiteral("unknown option ") + a;
                return std::nullopt;
            } else if (o.in.isEmpty()) {
                o.in = a;
            } else {
                error = QStringLiteral("more than one input file");
                return std::nullopt;
            }
        }
        return o;
    }

    enum class InputKind { Unreadable, TooLarge, Database, ScoreText, Midi, MusicXml, Unknown };

    // The largest MIDI file read: a thousand times a long symphony.
    constexpr qint64 kMaxMidiBytes = qint64(16) << 20;

    struct Input {
        InputKind kind = InputKind::Unknown;
        QByteArray contents; // MIDI, MusicXML and score texts, read whole
        QString encoding; // of a score text
        QString what; // for TooLarge: the kind of file and its limit
    };

    // Tells the input by its content (a damaged MusicXML file by its name, so that it is refused
    // with the reader's reason rather than as an unknown file). Nothing is read whole before its
    // size is known to be within the limit of its kind.
    Input sniff(const QString& path)
    {
        Input in;
        QFile f(path);
        if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
            in.kind = InputKind::Unreadable;
            return in;
        }
        const qint64 size = f.size();
        const auto tooLarge = [&in](const char* kind, qint64 limit) {
            in.kind = InputKind::TooLarge;
            in.what = QStringLiteral("%1 of at most %2 MB").arg(QLatin1String(kind)).arg(limit >> 20);
            return in;
        };
        const QByteArray head = f.peek(16);
        // Every SQLite database starts with these 16 bytes.
        static const QByteArray kSqliteMagic("SQLite format 3\0", 16);
        if (head == kSqliteMagic) {
            if (size > kMaxDocumentBytes)
                return tooLarge("a document", kMaxDocumentBytes);
            in.kind = InputKind::Database;
            return in;
        }
        if (head.startsWith("MThd")) {
            if (size > kMaxMidiBytes)
                return tooLarge("a MIDI file", kMaxMidiBytes);
            in.kind = InputKind::Midi;
            in.contents = f.readAll();
            return in;
        }
        const QString ext = QFileInfo(path).suffix().toLower();
        if (looksLikeMusicXml(f.peek(4096)) || ext == u"mxl" || ext == u"musicxml") {
            // The reader refuses what is over its limit with its own message.
            in.kind = InputKind::MusicXml;
            in.contents = f.read(kMaxMusicXmlFile + 1);
            return in;
        }
        if (!looksLikeScoreText(scoreTextFromBytes(f.peek(4096))))
            return in;
        if (size > kMaxScoreTextBytes)
            return tooLarge("a score text", kMaxScoreTextBytes);
        in.kind = InputKind::ScoreText;
        in.contents = f.read(kMaxScoreTextBytes + 1);
        return in;
    }

    // A document with no tempo plays at 120 beats a minute: said, rather than taken silently.
    void checkTempo(Document& doc, const QString& in, QStringList* warnings)
    {
        clsDB& db = doc.tempdata();
        if (!warnings || !db.select(Selection::header()) || db.isEOF())
            return;
        const int speed = db.fieldInt(QStringLiteral("speed"));
        if (speed <= 0)
            *warnings << QStringLiteral("warning: %1: the tempo is %2; the score plays at 120 beats a minute")
                             .arg(in)
                             .arg(speed);
    }

    // Loads IN into `doc`; false with a one-line reason. What an import could not carry over
    // goes to `warnings`.
    bool load(Document& doc, const Options& o, QString& error, QStringList* warnings = nullptr)
    {
        const QString& in = o.in;
        Input input = sniff(in);
        switch (input.kind) {
        case InputKind::Midi: {
            QStringList cut;
            const bool ok = importMidi(doc, input.contents, o.tracks, o.time, error, &cut);
            if (!ok && !error.startsWith(QLatin1String("--")))
                error = QStringLiteral("%1: %2").arg(in, error);
            if (warnings)
                for (const QString& w : cut)
                    *warnings << QStringLiteral("warning: %1: %2").arg(in, w);
            return ok;
        }
        case InputKind::MusicXml:
            return importMusicXml(doc, input.contents, QFileInfo(in).completeBaseName(), o.tracks,
                QCoreApplication::applicationDirPath(), error, warnings);
        case InputKind::Unreadable:
            error = QStringLiteral("cannot read %1").arg(in);
            return false;
        case InputKind::TooLarge:
            error = QStringLiteral("%1 is too large: this program reads %2").arg(in, input.what);
            return false;
        case InputKind::Unknown:
            error = QStringLiteral("%1 is neither a document, a score text, a MIDI file nor MusicXML").arg(in);
            return false;
        case InputKind::Database: {
            const StoreResult r = doc.openFile(in);
            if (!r)
                error = QStringLiteral("cannot open %1: %2").arg(in, r.message);
            else
                checkTempo(doc, in, warnings);
            return r.ok;
        }
        case InputKind::ScoreText: {
            const StoreResult created = doc.createNew();
            if (!created) {
                error = created.message;
                return false;
            }
            const QString text = scoreTextFromBytes(input.contents);
            input.contents.clear();
            const ImportResult imported = TXTToDB(doc, text, false);
            if (!imported.ok) {
                error = QStringLiteral("cannot import %1: %2").arg(in, imported.message);
                return false;
            }
            // A text carries its own version; it passes the same check as an opened file.
            const StoreResult converted = doc.convert();
            if (!converted) {
                error = QStringLiteral("cannot open %1: %2").arg(in, converted.message);
                return false;
            }
            checkTempo(doc, in, warnings);
            return true;
        }
        }
        return false;
    }

    // --print: the score goes to a printer. The scratch copy of the document and the printer's spool
    // file live in a private folder of their own inside the user's work folder.
    int printFile(const Options& o, QTextStream& err, const PrintFn& print)
    {
        const QString& in = o.in;
        const auto fail = [&err](const QString& why) {
            err << "tunola: " << why << "\n";
            err.flush();
            return 1;
        };
        if (!print)
            return fail(QStringLiteral("printing needs the editor program tunola-editor beside this one"));
        const QString programFolder = QCoreApplication::applicationDirPath();
        const AppPaths paths = resolveAppPaths(programFolder, isPortableProgram(programFolder));
        if (!paths.ensureFolders())
            return fail(QStringLiteral("cannot use the work folder %1").arg(paths.workFolder));
        QTemporaryDir scratch(QDir(paths.workFolder).filePath(QStringLiteral("print-XXXXXX")));
        if (!scratch.isValid())
            return fail(QStringLiteral("cannot create a folder in %1").arg(paths.workFolder));
        if (!QFileInfo::exists(paths.emptyDocument()))
            return fail(QStringLiteral("the empty document %1 is missing").arg(paths.emptyDocument()));
        Document doc(scratch.path(), 0, paths.emptyDocument());
        QString error;
        if (!load(doc, o, error))
            return fail(error);
        PrintRequest request = o.printing;
        request.documentFolder = QFileInfo(in).absolutePath();
        return print(doc, request, QFileInfo(in).completeBaseName(), scratch.path(), err);
    }

} // namespace

void reportLeftOutPictures(const PictureAccess& pictures, QTextStream& err)
{
    for (const QString& path : pictures.outsideMet())
        err << "tunola: picture left out: " << path
            << " lies outside the score's folder and the program's picture folders "
               "(--allow-local-pictures draws it)\n";
    err.flush();
}

bool loadInput(Document& doc, const QString& in, QString& error)
{
    Options o;
    o.in = in;
    return load(doc, o, error);
}

bool wantsCommandLine(const QStringList& args)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Qt's own options have one dash (-platform, -style); every option of ours with two dashes
        // belongs to the command line, so a misspelt one is reported rather than ignored.
        if (a == u"-o" || a == u"-h" || a.startsWith(QStringLiteral("--")))
            return true;
    }
    return false;
}

bool needsPainting(const QStringList& args)
{
    // Loading a document can measure text (the conversion of older documents) and exports paint:
    // only --help and --version do without the GUI side of Qt.
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] != u"--help" && args[i] != u"-h" && args[i] != u"--version")
            return true;
    }
    return false;
}

QString usage()
{
    QString formats;
    for (const Exporter& e : exporters())
        formats += QStringLiteral("  .%1  %2\n").arg(e.extension, e.description);
    return QStringLiteral(
               "usage: tunola -o OUT [--page N] [--zoom Z] [--transpose N] [--tracks 1,3] [--time 3/4]\n"
               "              [--allow-local-pictures] IN\n"
               "       tunola --play IN   (plays the score; exits with 1 when there is no audio output)\n"
               "       tunola --print IN [--printer NAME] [--pages A-B] [--fit] [--center] [--allow-local-pictures]\n"
               "              (prints on the default or the named printer; --fit stretches each page to the\n"
               "              paper, --center centres it; exits with 1 and prints nothing when the printer\n"
               "              or the range is wrong)\n"
               "       tunola --help | --version\n"
               "IN is a document (.lfx, .lfm), a score text, a MIDI file (.mid: --tracks chooses its "
               "tracks,\n"
               "counted from 1, --time the time signature of its bars) or MusicXML (.musicxml, .xml, .mxl:\n"
               "--tracks chooses its voices); --transpose moves every note by N\n"
               "semitones before OUT is written. Pictures are drawn from the program's picture folders and\n"
               "the folder of IN; any other picture file a document names is left out and named on stderr\n"
               "unless --allow-local-pictures is given. OUT's extension chooses the format:\n")
        + formats;
}

namespace {

    // The command line proper; `pending` names the temporary output while one exists, so that a
    // run ended by an exception can remove it.
    int runCommand(
        const QStringList& args, QTextStream& out, QTextStream& err, const PrintFn& print, QString& pending)
    {
        QString error;
        const std::optional<Options> parsed = parse(args, error);
        if (!parsed) {
            err << "tunola: " << error << "\n" << usage();
            err.flush();
            return 2;
        }
        const Options& o = *parsed;
        if (o.help) {
            out << usage();
            out.flush();
            return 0;
        }
        if (o.version) {
            out << TUNOLA_VERSION << "\n";
            out.flush();
            return 0;
        }
        if (o.printOptionSeen && !o.print) {
            err << "tunola: --printer, --pages, --fit and --center go with --print\n" << usage();
            err.flush();
            return 2;
        }
        if (o.print && (o.play || !o.out.isEmpty())) {
            err << "tunola: --print goes alone, without -o or --play\n" << usage();
            err.flush();
            return 2;
        }
        if (o.print && o.in.isEmpty()) {
            err << "tunola: no input file to print\n" << usage();
            err.flush();
            return 2;
        }
        if (o.print)
            return printFile(o, err, print);
        if ((o.out.isEmpty() && !o.play) || o.in.isEmpty()) {
            err << "tunola: " << (o.out.isEmpty() ? "no output file (-o)" : "no input file") << "\n" << usage();
            err.flush();
            return 2;
        }
        const Exporter* exporter = exporterFor(o.out);
        if (!exporter && !o.play) {
            err << "tunola: unsupported output type: " << o.out << "\n";
            err.flush();
            return 2;
        }
        const auto fail = [&](const QString& why) {
            err << "tunola: " << why << "\n";
            err.flush();
            return 1;
        };

        QTemporaryDir workFolder(scratchFolderTemplate());
        if (!workFolder.isValid())
            return fail(QStringLiteral("cannot create a work folder"));
        const QString emptyDocument
            = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data.dat"));
        if (!QFileInfo::exists(emptyDocument))
            return fail(QStringLiteral("the empty document %1 is missing").arg(emptyDocument));

        Document doc(workFolder.path(), 0, emptyDocument);
        QStringList warnings;
        if (!load(doc, o, error, &warnings))
            return fail(error);
        for (const QString& w : warnings)
            err << "tunola: " << w << "\n";
        err.flush();
        if (o.transpose)
            transposeAll(doc, *o.transpose, err);
        const int pages = doc.pageCount();
        if (o.page > pages)
            return fail(QStringLiteral("page %1 does not exist (the document has %2)").arg(o.page).arg(pages));
        doc.CurPage = o.page - 1;
        if (o.play)
            return playDocument(doc, workFolder.path(), out, err);
        if (exporter->picture) {
            // Refused before anything is allocated: a large zoom asks for gigabytes.
            const DrawContext dc;
            const PageSize page { doc.picw(), doc.pich() };
            if (!pagePictureFits(dc, page, o.zoom)) {
                const QSizeF px = pagePictureSize(dc, page, o.zoom);
                // When the page itself is too large even at its natural size, the zoom is not what the
                // user has to change: name the document's page size instead.
                const QString cause = pagePictureFits(dc, page, 1.0)
                    ? QStringLiteral("--zoom %1").arg(o.zoom)
                    : QStringLiteral("the document's page size of %1 x %2 twips at zoom %3")
                          .arg(page.width, 0, 'f', 0)
                          .arg(page.height, 0, 'f', 0)
                          .arg(o.zoom);
                return fail(QStringLiteral("%1 would make a picture of %2 x %3 pixels; pictures are "
                                           "limited to %4 million pixels (this page allows --zoom up to %5)")
                                .arg(cause)
                                .arg(px.width(), 0, 'f', 0)
                                .arg(px.height(), 0, 'f', 0)
                                .arg(kMaxPicturePixels / 1e6, 0, 'f', 0)
                                .arg(largestPictureZoom(dc, page)));
            }
        }

        const QString temp = uniqueSiblingPath(o.out);
        pending = temp;
        if (temp.isEmpty())
            return fail(QStringLiteral("cannot write into the folder of %1").arg(o.out));
        const QString inFolder = QFileInfo(o.in).absolutePath();
        const PictureAccess pictures(QCoreApplication::applicationDirPath(), inFolder,
            o.allowLocalPictures ? OutsidePictures::Draw : OutsidePictures::LeaveOut);
        ExportOptions options;
        options.page = o.page - 1;
        options.zoom = o.zoom;
        options.pictures = &pictures;
        options.documentFolder = inFolder;
        const StoreResult written = exporter->write(doc, options, temp);
        if (!o.allowLocalPictures)
            reportLeftOutPictures(pictures, err);
        if (!written) {
            QFile::remove(temp);
            return fail(QStringLiteral("cannot write %1: %2").arg(o.out, written.message));
        }
        if (!replaceFile(temp, o.out)) {
            QFile::remove(temp);
            return fail(QStringLiteral("cannot write %1").arg(o.out));
        }
        pending.clear();
        // A file written short of the score is still written; what is missing is said.
        if (!written.message.isEmpty()) {
            err << "tunola: warning: " << written.message << "\n";
            err.flush();
        }
        return 0;
    }

    // The input named on the command line, for the message of a run that ran out of memory.
    QString inputOf(const QStringList& args)
    {
        QString error;
        const std::optional<Options> o = parse(args, error);
        return o ? o->in : QString();
    }

} // namespace

int run(const QStringList& args, QTextStream& out, QTextStream& err, const PrintFn& print)
{
    QString pending;
    try {
        return runCommand(args, out, err, print, pending);
    } catch (const std::bad_alloc&) {
        // Whatever could not get its memory (a file padded to gigabytes, a huge page), the run ends
        // with one line, and an earlier output of the same name stays as it was.
        if (!pending.isEmpty())
            QFile::remove(pending);
        err << "tunola: " << inputOf(args) << " is too large: this computer's memory ran out while working on it\n";
        err.flush();
        return 1;
    }
}

namespace {

    // The command line reports failures as one line of its own; Qt's diagnostics (missing runtime
    // folder, font fallbacks) would only bury it.
    void quietMessages(QtMsgType type, const QMessageLogContext&, const QString& msg)
    {
        if (type == QtCriticalMsg || type == QtFatalMsg)
            std::fprintf(stderr, "%s\n", qPrintable(msg));
    }

} // namespace

int runProcess(int& argc, char* argv[], const PrintFn& print)
{
    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!qEnvironmentVariableIsSet("TUNOLA_DEBUG"))
        qInstallMessageHandler(quietMessages);
    std::unique_ptr<QCoreApplication> app;
    if (needsPainting(args)) {
        // Loading and exporting measure and paint text: they need the GUI side of Qt, never a display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("Tunola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNOLA_VERSION));
    removeStaleTemporaries();
    QTextStream out(stdout);
    QTextStream err(stderr);
    return run(QCoreApplication::arguments(), out, err, print);
}

} // namespace tunola::cli
