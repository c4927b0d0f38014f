#pragma once

#include <QString>
#include <QStringView>

// Where the tests find the source tree and the build. The paths are read at run time from a file the
// build writes beside the test programs, not compiled in: an object compiled in one checkout is then
// the same as in any other, so a compiler cache shares it between clones.
namespace tunola::test {

// The source tree, with `rel` ("/examples/x.txt") appended.
QString sourcePath(QStringView rel = {});
// The program folder of the build (the programs, data.dat, Fonts, lang), with `rel` appended.
QString binPath(QStringView rel = {});
// The build folder itself, with `rel` appended.
QString buildPath(QStringView rel = {});

} // namespace tunola::test
