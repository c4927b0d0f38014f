#pragma once

#include <QString>

// What a start of the editor asks for, from its command line or from a later start's hand-over
// (which arrives over the per-user socket and is read by exactly the same rules).
namespace tunola {

struct StartRequest {
    enum class Kind {
        Nothing, // no argument: the window only comes to the front
        Document, // a file to open
        Link, // "FSLFM://" and an address: a score from the web
        Refused, // not a command line this program would have been given
    };
    Kind kind = Kind::Nothing;
    QString value; // the path, or the text after "FSLFM://"
};

// A hand-over is one line of at most this many characters (a path or a web link).
constexpr int kMaxStartRequestLength = 4096;

// Control characters (a line break, NUL) never belong to a path typed or passed by a file manager,
// nor to a web link: such a text is refused rather than guessed at.
StartRequest readStartRequest(const QString& commandLine);

} // namespace tunola
