// The output folder confirmed in the cut options dialog outlives its cut window: it is saved when
// the window closes and offered by the next one the launcher runs.
#include "FakeEngine.h"
#include "LanguageFixture.h"

#include "app/OptionsFile.h"
#include "cut/UnitSelva.h"
#include "cut/UnitSelvaQuery.h"
#include "media/UnitSelvaFunction.h"

#include <QLineEdit>

namespace {

class OutputFolderTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        ASSERT_TRUE(chosen.isValid());
        InstallShippedPacks();
        ff::InstallEngine(&engine);
    }
    void TearDown() override {
        ff::InstallEngine(nullptr);
        LanguageTest::TearDown();
    }

    // Opens a source in the cut window, presses Cut and, if a job starts, lets it end and closes
    // its panel, so the window may close.
    void CutOnce(TFrmSelva& window) {
        ASSERT_TRUE(window.FFPlayer.Open("/videos/source.mp4", nullptr, true));
        engine.Player()->FireFileOpen();
        window.BtnCutClick();
        if (!window.Working)
            return;
        engine.Encoder()->FireTaskEnd(0, false);
        engine.Encoder()->FireEndOfAll();
        window.BtnTaskCancelClick(); // "Ok" after completion
    }

    fake::TFakeEngine engine;
    QTemporaryDir chosen;
};

TEST_F(OutputFolderTest, ConfirmedFolderIsOfferedByTheNextCutWindow) {
    auto launcher = CreateLauncher();
    QStringList offered; // what the options dialog showed, per cut window
    bool confirm = true;
    SetModalHandler([&](QDialog& dialog) {
        if (auto* query = qobject_cast<TFrmSelvaQuery*>(&dialog)) {
            auto* path = query->findChild<QLineEdit*>("EditPath");
            offered << path->text();
            if (!confirm)
                return int(QDialog::Rejected);
            path->setText(chosen.path()); // typed without the trailing slash
            query->setResult(QDialog::Rejected);
            query->BtnOkClick();
            return query->result();
        }
        auto& window = static_cast<TFrmSelva&>(dialog);
        CutOnce(window);
        window.close();
        return int(QDialog::Rejected);
    });

    launcher->BtnCutClick();
    EXPECT_EQ(ReadWorkWindowOptions(TWorkWindow::Cut).OutputFolder, chosen.path() + "/");
    confirm = false;
    launcher->BtnCutClick();
    SetModalHandler(nullptr);

    EXPECT_EQ(offered, QStringList({HomeFolder(), chosen.path() + "/"}));
    EXPECT_TRUE(shown.empty()) << shown.front().Text.toStdString();
}

} // namespace
