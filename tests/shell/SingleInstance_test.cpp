/*
 * Tests the per-user single-instance channel: a name built from the user id and a suffix, a
 * listener that emits commandLineReceived for each command line handed to it, and handOver, which
 * a later start calls with a timeout and which returns false when nobody listens. Every test needs
 * the one QCoreApplication from app(). handOver blocks, so it runs on its own thread while the
 * main thread keeps the event loop going for the listener. The process id in each suffix keeps
 * parallel test runs on separate names.
 */
#include "shell/gui/SingleInstance.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLocalSocket>
#include <QTest>
#include <atomic>
#include <thread>

#include <unistd.h>

using namespace tunola;

namespace {

QCoreApplication& app()
{
    // QCoreApplication keeps references to argc and argv, so they are static and outlive the
    // object; the instance is never deleted, so every test shares it.
    static int argc = 1;
    static char name[] = "SingleInstance_test";
    static char* argv[] = { name, nullptr };
    static QCoreApplication* instance = new QCoreApplication(argc, argv);
    return *instance;
}

TEST(SingleInstance, NameHoldsTheUserId)
{
    // The numeric user id must appear in the name, which keeps two users' names apart.
    EXPECT_TRUE(singleInstanceName().contains(QString::number(::getuid())));
    // Different suffixes must give different names.
    EXPECT_NE(singleInstanceName(QStringLiteral("a")), singleInstanceName(QStringLiteral("b")));
}

TEST(SingleInstance, ASecondStartHandsItsCommandLineOver)
{
    app();
    const QString name
        = singleInstanceName(QStringLiteral("-test-%1").arg(QCoreApplication::applicationPid()));
    SingleInstance nobody(name);
    // With no listener on the name, handOver gives up within its timeout and reports failure.
    EXPECT_FALSE(nobody.handOver(QStringLiteral("/tmp/x.lfx"), 200)) << "nothing runs yet";

    SingleInstance first(name);
    ASSERT_TRUE(first.listen());
    QStringList received;
    QObject::connect(
        &first, &SingleInstance::commandLineReceived, [&received](const QString& cmd) { received << cmd; });

    // The second start blocks on its socket: it runs beside the first one's event loop.
    const QString path = QStringLiteral("/home/u/歌曲 1.lfx");
    // -1 means the thread has not finished yet; 1 or 0 then records handOver's result.
    std::atomic<int> handed { -1 };
    std::thread second([&] { handed = SingleInstance(name).handOver(path, 3000) ? 1 : 0; });
    // qWaitFor keeps the event loop running, which the listener needs to accept and read; joining
    // straight away would leave handOver with no one to answer it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return handed >= 0; }, 5000));
    second.join();
    // The signal can come after handOver has returned, so the test waits for it separately.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !received.isEmpty(); }, 1000));
    EXPECT_EQ(handed, 1);
    ASSERT_EQ(received.size(), 1);
    // A path with a space and non-ASCII characters must arrive unchanged.
    EXPECT_EQ(received[0], path);
}

TEST(SingleInstance, AStaleSocketIsTakenOverAndGarbageIsDropped)
{
    app();
    const QString name
        = singleInstanceName(QStringLiteral("-stale-%1").arg(QCoreApplication::applicationPid()));
    {
        SingleInstance crashed(name);
        // The listener is destroyed at the closing brace, and the next listen on the same name
        // must still succeed.
        ASSERT_TRUE(crashed.listen());
    }
    SingleInstance next(name);
    ASSERT_TRUE(next.listen());
    QStringList received;
    QObject::connect(&next, &SingleInstance::commandLineReceived, [&](const QString& c) { received << c; });
    std::thread garbage([&] {
        QLocalSocket s;
        s.connectToServer(name);
        if (s.waitForConnected(2000)) {
            // The first line is not a length, so the listener must drop these bytes without
            // emitting commandLineReceived.
            s.write("not a length\nxxxx");
            s.waitForBytesWritten(1000);
            s.waitForDisconnected(1000);
        }
    });
    // This wait runs the event loop so the listener can read and discard the bytes before the
    // check.
    QTest::qWait(300);
    garbage.join();
    EXPECT_TRUE(received.isEmpty());
}

} // namespace
