/*
 * Sets up and drives a join window against the fake engine for the tests built on JoinTest. SetUp
 * points the program folder at a temporary directory and installs the engine and both handlers
 * before the window is built. A click on Open then travels through the dialog handler, which
 * records the request and returns dialogAnswer, so the list fills along the window's own path. The
 * read helpers take their answers straight from the window's Items.
 */
#include "JoinDriver.h"

#include "engine/FFComponents.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/FlatPanel.h"
#include "widgets/Label.h"

#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTest>

void JoinTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    SetProgramFolder(home.path() + "/");
    SetCurrentLanguage(QString());
    LoadDefaultMessages();
    ff::InstallEngine(&engine);
    SetMessageHandler([this](const TShownMessage& message) {
        shown.push_back(message);
        // Yes/No questions get the test's `answer`, Yes unless a test changes it; other boxes are
        // closed with Ok.
        return message.Buttons == TMsgButtons::YesNo ? answer : TMsgResult::Ok;
    });
    SetOpenFilesHandler([this](const TOpenFileRequest& request) {
        dialogs.push_back(request);
        return dialogAnswer;
    });
    window = std::make_unique<TFrmBrisa>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void JoinTest::TearDown() {
    // The window goes first, while the engine and the handlers it was built with are still
    // installed.
    window.reset();
    ff::InstallEngine(nullptr);
    SetMessageHandler(nullptr);
    SetOpenFilesHandler(nullptr);
}

void JoinTest::AddFiles(const QStringList& files) {
    dialogAnswer = files;
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
}

QString JoinTest::FileOf(QChar letter) {
    const QString path = home.path() + "/" + QString(letter) + ".mp4";
    QFile file(path);
    if (!file.exists() && file.open(QIODevice::WriteOnly))
        file.write("fake video"); // the player is asked only for files that exist
    return path;
}

void JoinTest::AddLettered(const QString& names) {
    QStringList files;
    for (QChar letter : names)
        files << FileOf(letter);
    AddFiles(files);
}

QString JoinTest::Order() const {
    QString order;
    for (const TMyJoinItem& item : window->Items)
        order += QFileInfo(item.FileName).baseName();
    return order;
}

QStringList JoinTest::Numbers() const {
    QStringList numbers;
    for (const TMyJoinItem& item : window->Items)
        numbers << item.LabelNo->text();
    return numbers;
}

// The row is not range-checked, so it must be an index into Items; the click lands just inside the
// name label's corner.
void JoinTest::Click(int row, Qt::KeyboardModifiers modifiers, Qt::MouseButton button) {
    QTest::mouseClick(window->Items[row].LabelName, button, modifiers, QPoint(2, 2));
}

QList<int> JoinTest::Selected() const {
    QList<int> selected;
    for (int k = 0; k < window->Items.size(); ++k)
        if (window->Items[k].Selected)
            selected << k;
    return selected;
}

fake::TFakePlayer& JoinTest::Player() {
    return *engine.Player();
}
