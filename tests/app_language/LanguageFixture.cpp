/*
 * Gives each language test a temporary program folder, an empty language state and handlers that
 * stand in for message boxes and modal windows. A test typically installs the packs, saves a
 * language and then creates the launcher, from which RunCutWindow can open the cut window.
 * Messages are collected in shown instead of waiting for a user. The handlers are process-wide, so
 * TearDown removes them.
 */
#include "LanguageFixture.h"

#include "app/OptionsFile.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileInfo>

void LanguageTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    // The slash is added here because SetProgramFolder stores its text unchanged.
    SetProgramFolder(folder.path() + "/");
    // As at program start: no language yet, so every message is empty.
    SetCurrentLanguage(QString());
    ClearMessages();
    // The handler captures this fixture, so it must be removed before the fixture is destroyed.
    SetMessageHandler([this](const TShownMessage& message) {
        shown.push_back(message);
        return TMsgResult::Ok;
    });
}

void LanguageTest::TearDown() {
    SetMessageHandler(nullptr);
    SetModalHandler(nullptr);
    SetCurrentLanguage(QString());
}

void LanguageTest::WriteFile(const QString& relativePath, const QByteArray& bytes) {
    const QString path = folder.filePath(relativePath);
    // Opening a file for writing does not create its folders.
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void LanguageTest::InstallShippedPacks() {
    // Taken from the executable's real location, which SetProgramFolder does not affect.
    const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
    const QStringList names = shipped.entryList(QDir::Files);
    ASSERT_TRUE(names.contains("Lug.idx")) << "no packs beside the test program";
    QDir().mkpath(LanguageFolder());
    for (const QString& name : names) {
        // QFile::copy refuses to overwrite, so a pack left by an earlier call is removed first.
        QFile::remove(LanguageFolder() + name);
        ASSERT_TRUE(QFile::copy(shipped.filePath(name), LanguageFolder() + name)) << name.toStdString();
    }
}

void LanguageTest::SaveLanguage(const QString& name) {
    ASSERT_TRUE(WriteLanguageOption(name));
}

QString LanguageTest::OptionsText() const {
    QFile file(OptionsFilePath());
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

std::unique_ptr<TFrmVanta> LanguageTest::CreateLauncher() {
    auto launcher = std::make_unique<TFrmVanta>();
    launcher->show();
    return launcher;
}

void LanguageTest::RunCutWindow(TFrmVanta& launcher, const std::function<void(QDialog&)>& inspect) {
    bool ran = false;
    // The lambda refers to locals of this call, so it is cleared again before returning. The
    // window must run within BtnCutClick for ran to be set in time.
    SetModalHandler([&](QDialog& window) {
        ran = true;
        inspect(window);
        window.close();
        return int(QDialog::Rejected);
    });
    launcher.BtnCutClick();
    SetModalHandler(nullptr);
    EXPECT_TRUE(ran) << "no cut window ran";
}

void EnterWidget(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    // sendEvent delivers at once, so the widget has handled the enter event on return; the real
    // pointer does not move.
    QApplication::sendEvent(widget, &enter);
}
