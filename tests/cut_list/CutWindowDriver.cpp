/*
 * Builds a cut window for each test and stands in for its surroundings. The message handler is in
 * place before the window exists, and the window is destroyed before the handlers go.
 */
#include "CutWindowDriver.h"

#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/Label.h"

#include <QTest>

void CutWindowTest::SetUp() {
    ASSERT_TRUE(folder.isValid());
    SetProgramFolder(folder.path() + "/");
    SetCurrentLanguage(QString());
    LoadDefaultMessages();
    SetMessageHandler([this](const TShownMessage& message) {
        shown.push_back(message);
        // Questions get the test's answer, plain notices get Ok.
        return message.Buttons == TMsgButtons::YesNo ? answer : TMsgResult::Ok;
    });
    window = std::make_unique<TFrmSelva>();
}

void CutWindowTest::TearDown() {
    window.reset();
    SetMessageHandler(nullptr);
    SetDesktopHandler(nullptr);
}

void CutWindowTest::OpenVideo(int64_t duration) {
    int screenWidth = 0;
    int screenHeight = 0;
    // The event needs variables for the screen size; their values are not used.
    window->FFPlayer.OnFileOpen(duration, 320, 240, screenWidth, screenHeight);
}

void CutWindowTest::MarkSelected(int64_t start, int64_t end) {
    // Tag 1 is the end, tag 0 the start.
    window->SetTagTime(1, true, end);
    window->SetTagTime(0, true, start);
}

void CutWindowTest::ClickRow(QWidget* control, Qt::MouseButton button) {
    QTest::mouseClick(control, button, {}, QPoint(2, 2));
}

QString CutWindowTest::Totals() const {
    return window->LabelItems->text();
}
