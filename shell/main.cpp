#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Tunola"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TUNOLA_VERSION));
    const QStringList args = app.arguments();
    QTextStream out(stdout);
    if (args.contains(QStringLiteral("--version"))) {
        out << TUNOLA_VERSION << '\n';
        return 0;
    }
    out << "usage: tunola -o OUT [--page N] IN\n";
    return 0;
}
