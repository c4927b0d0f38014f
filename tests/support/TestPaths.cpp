#include "TestPaths.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tunola::test {
namespace {

    struct Paths {
        QString source;
        QString build;
    };

    // Read once, on first use: the tests call these from static initialisers too, before main().
    const Paths& paths()
    {
        static const Paths found = [] {
            // The file lies beside the test programs; /proc/self/exe finds it without a QCoreApplication.
            std::error_code ec;
            const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
            const std::filesystem::path file = exe.parent_path() / "tunola-test-paths.txt";
            Paths p;
            std::ifstream in(file);
            std::string line;
            while (std::getline(in, line)) {
                const auto eq = line.find('=');
                if (eq == std::string::npos)
                    continue;
                const QString value = QString::fromStdString(line.substr(eq + 1));
                if (line.compare(0, eq, "source") == 0)
                    p.source = value;
                else if (line.compare(0, eq, "build") == 0)
                    p.build = value;
            }
            if (p.source.isEmpty() || p.build.isEmpty()) {
                // Every path-dependent test would fail confusingly later; say why once, here.
                std::fprintf(stderr, "tests: %s is missing or incomplete; run the tests from the build\n",
                    file.string().c_str());
                std::abort();
            }
            return p;
        }();
        return found;
    }

} // namespace

QString sourcePath(QStringView rel) { return QString(paths().source).append(rel); }
QString binPath(QStringView rel) { return QString(paths().build).append(u"/bin").append(rel); }
QString buildPath(QStringView rel) { return QString(paths().build).append(rel); }

} // namespace tunola::test
