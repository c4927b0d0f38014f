// Build tool: writes the empty document (`data.dat`) into the program folder.
#include "store/EmptyDocument.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: tunola_make_empty_document OUTPUT\n");
        return 2;
    }
    const tunola::StoreResult r = tunola::writeEmptyDocument(args.at(1));
    if (!r) {
        std::fprintf(stderr, "tunola_make_empty_document: %s\n", qPrintable(r.message));
        return 1;
    }
    return 0;
}
