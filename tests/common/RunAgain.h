// Runs the current test case again in a new process of the same test program, for what a
// process fixes at its start: the screen's scale, the user it runs as. The new process finds
// `marker` in its environment and so knows it is the second run.
#pragma once

#include <QCoreApplication>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

struct TRunAgainResult {
    int ExitCode = -1;
    QString Output;
    bool Passed() const { return ExitCode == 0 && Output.contains(QLatin1String("[  PASSED  ] 1 test")); }
};

// `environment` is added to this process's; `launcher` goes in front of the program (a program
// that changes the user, say), empty for none.
inline TRunAgainResult RunCurrentTestAgain(const QMap<QString, QString>& environment,
                                           const QStringList& launcher = {}) {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (auto it = environment.cbegin(); it != environment.cend(); ++it)
        variables.insert(it.key(), it.value());
    QStringList arguments = launcher;
    arguments << QCoreApplication::applicationFilePath()
              << QStringLiteral("--gtest_filter=%1.%2").arg(test->test_suite_name(), test->name());
    QProcess process;
    process.setProcessEnvironment(variables);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(arguments.takeFirst(), arguments);
    TRunAgainResult result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
    }
    result.ExitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.Output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// For what depends on the screen's scale: true in a run at twice the scale. Otherwise the case
// runs again at twice the scale, fails here unless it passed there, and the answer is false.
inline bool RunsAtTwiceTheScale() {
    if (qEnvironmentVariable("QT_SCALE_FACTOR") == QLatin1String("2"))
        return true;
    const TRunAgainResult twice = RunCurrentTestAgain({{"QT_SCALE_FACTOR", "2"}});
    EXPECT_TRUE(twice.Passed()) << twice.Output.toStdString();
    return false;
}
