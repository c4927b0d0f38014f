#pragma once

#include <QString>

namespace tunola {

// Outcome of a store operation that can fail for a reason worth telling: `ok`, and otherwise a
// one-line message (for logs and the command line; the GUI maps failures to language keys).
struct StoreResult {
    bool ok = true;
    QString message;
    // The language key the window shows for this failure; empty leaves the choice to the caller.
    QString key;

    static StoreResult success() { return {}; }
    static StoreResult failure(const QString& why, const QString& key = {}) { return { false, why, key }; }
    explicit operator bool() const { return ok; }
};

} // namespace tunola
