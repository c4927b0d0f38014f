// A MusicXML module as another build of the program would leave it: the same entry point, another
// interface version. The loader's test puts it where the module is looked for.
#include <QtGlobal>

class QByteArray;
class QString;

extern "C" Q_DECL_EXPORT int tunolaReadMxl(int version, const QByteArray*, QByteArray*, QString*)
{
    return version == 0 ? 0 : -1;
}
