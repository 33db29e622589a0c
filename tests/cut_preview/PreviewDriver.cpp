/*
 * Sets up and tears down a cut window around the fake engine, and turns test steps into mouse
 * events on its widgets or reports from its player. SetUp installs the engine and the handlers
 * before it creates the window, and TearDown destroys the window before taking them away.
 * OpenVideo has to come before anything that uses Player(), since the player is made by an open. A
 * drag can span two calls: DragTag stores its press point in dragFrom, and ReleaseTag reads it.
 */
#include "PreviewDriver.h"

#include "engine/FFComponents.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Label.h"

#include <QTest>

void PreviewTest::SetUp() {
    ASSERT_TRUE(home.isValid());
    SetProgramFolder(home.path() + "/");
    SetCurrentLanguage(QString());
    LoadDefaultMessages();
    ff::InstallEngine(&engine);
    SetMessageHandler([this](const TShownMessage& message) {
        shown.push_back(message);
        return TMsgResult::Ok;
    });
    SetOpenFilesHandler([this](const TOpenFileRequest& request) {
        dialogs.push_back(request);
        return dialogAnswer;
    });
    window = std::make_unique<TFrmSelva>();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

void PreviewTest::TearDown() {
    window.reset();
    // The engine and the `this` held by the handlers belong to the fixture, so none of them may
    // stay installed once the test is over.
    ff::InstallEngine(nullptr);
    SetMessageHandler(nullptr);
    SetOpenFilesHandler(nullptr);
}

void PreviewTest::OpenVideo(const QString& path) {
    dialogAnswer = QStringList{path};
    QTest::mouseClick(window->BtnOpen, Qt::LeftButton);
    ASSERT_NE(engine.Player(), nullptr);
    ASSERT_EQ(Player().FileName(), path.toStdString());
    Player().FireFileOpen();
}

fake::TFakePlayer& PreviewTest::Player() {
    return *engine.Player();
}

void PreviewTest::ShowPicture(int64_t pts, int64_t bytes) {
    Player().SetShown(pts);
    Player().FirePosition(pts, bytes);
}

int PreviewTest::StartMark() const {
    return window->ImageStart->x() + 13;
}

int PreviewTest::EndMark() const {
    return window->ImageEnd->x() + 3;
}

void PreviewTest::DragTag(QWidget* image, int dx, bool release) {
    // The same 13 and 3 as in StartMark and EndMark; they have to change together.
    const int offset = image == window->ImageStart ? 13 : 3;
    const QPoint press(offset, 8);
    dragFrom = image->mapTo(window->PanelTrackBar, press);
    QTest::mousePress(image, Qt::LeftButton, {}, press);
    // The image moves under the mouse: every point is given relative to where it is now.
    const int steps = 4;
    for (int i = 1; i <= steps; ++i) {
        // Multiplying before dividing makes the last step land exactly on dx.
        const QPoint at = dragFrom + QPoint(dx * i / steps, 0);
        QTest::mouseMove(image, image->mapFrom(window->PanelTrackBar, at));
    }
    if (release)
        ReleaseTag(image, dx);
}

void PreviewTest::ReleaseTag(QWidget* image, int dx) {
    const QPoint at = dragFrom + QPoint(dx, 0);
    QTest::mouseRelease(image, Qt::LeftButton, {}, image->mapFrom(window->PanelTrackBar, at));
}

QString PreviewTest::Text(const char* labelName) const {
    auto* label = window->findChild<QLabel*>(QLatin1String(labelName));
    // A missing label gives a text such as "<no LabelTime>", so the comparison fails readably
    // instead of crashing.
    return label ? label->text() : QStringLiteral("<no %1>").arg(QLatin1String(labelName));
}
