// The launcher as the user meets it: its layout and title, the hint line, and the Cut button
// running the cut window modally and coming back, and the Join button the join window.
#include "app/OptionsFile.h"
#include "app/UnitVanta.h"
#include "lang/Language.h"
#include "lang/MessageTable.h"
#include "media/UnitSelvaFunction.h"
#include "widgets/BitmapButton.h"
#include "widgets/Label.h"
#include "widgets/Seams.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SetProgramFolder(folder.path() + "/");
        // The language packs shipped beside the test program, as the program finds them.
        const QDir shipped(QCoreApplication::applicationDirPath() + "/Languages");
        QDir(folder.path()).mkpath("Languages");
        for (const QString& name : shipped.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(shipped.filePath(name), LanguageFolder() + name)) << name.toStdString();
        SetCurrentLanguage(QString());
        LoadDefaultMessages();
        SetMessageHandler([this](const TShownMessage& message) {
            shown.push_back(message);
            return TMsgResult::Ok;
        });
    }
    void TearDown() override {
        SetMessageHandler(nullptr);
        SetModalHandler(nullptr);
    }

    std::unique_ptr<TFrmVanta> CreateLauncher() {
        auto launcher = std::make_unique<TFrmVanta>();
        launcher->show();
        return launcher;
    }
    QString OptionsText() {
        QFile file(OptionsFilePath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir folder;
    std::vector<TShownMessage> shown;
};

void Enter(QWidget* widget) {
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(widget, &enter);
}

void Leave(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(widget, &leave);
}

TEST_F(LauncherTest, ShowsTitleAndDesignedLayout) {
    auto launcher = CreateLauncher();
    EXPECT_EQ(launcher->LabelTitle->text(), "Orvia Cutter Joiner 2.1.0.0");
    EXPECT_EQ(launcher->LabelWizard->text(), "Please select the mode you want to use");
    EXPECT_EQ(launcher->size(), QSize(404, 232));
    EXPECT_TRUE(launcher->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(launcher->BtnCut->text(), "Cut");
    EXPECT_EQ(launcher->BtnJoin->text(), "Join");

    const std::pair<const char*, QRect> layout[] = {
        {"ImageBk", {0, 0, 404, 232}},       {"LabelFormTop", {0, 0, 404, 31}},
        {"Language", {365, 36, 18, 13}},     {"LabelWizard", {11, 196, 384, 18}},
        {"BtnSysMinSize", {304, 1, 33, 20}}, {"BtnSysClose", {337, 1, 47, 20}},
        {"BtnCut", {95, 62, 106, 126}},      {"BtnJoin", {205, 62, 106, 126}}};
    for (const auto& [name, geometry] : layout) {
        auto* control = launcher->findChild<QWidget*>(name);
        ASSERT_NE(control, nullptr) << name;
        EXPECT_EQ(control->geometry(), geometry) << name;
    }
    EXPECT_EQ(launcher->LabelTitle->pos(), QPoint(32, 9));
    EXPECT_EQ(launcher->BtnSysMinSize->toolTip(), "Minimize");
    EXPECT_EQ(launcher->BtnSysClose->toolTip(), "Close");
    // The skin gives the window its rounded outline.
    EXPECT_EQ(launcher->mask().boundingRect(), QRect(QPoint(1, 1), QPoint(403, 231)));
    EXPECT_FALSE(launcher->mask().contains(QPoint(1, 1)));
}

TEST_F(LauncherTest, HintLineFollowsTheMouse) {
    auto launcher = CreateLauncher();
    const QString steps[][2] = {{"enter Cut", "Cut certain parts of video"},
                                {"leave Cut", "Please select the mode you want to use"},
                                {"enter Join", "Join multiple video files"},
                                {"leave Join", "Please select the mode you want to use"}};
    for (const auto& [step, hint] : steps) {
        QWidget* button = step.endsWith("Cut") ? static_cast<QWidget*>(launcher->BtnCut) : launcher->BtnJoin;
        if (step.startsWith("enter"))
            Enter(button);
        else
            Leave(button);
        EXPECT_EQ(launcher->LabelWizard->text(), hint) << step.toStdString();
    }
}

TEST_F(LauncherTest, CutRunsTheCutWindowModallyAndComesBack) {
    auto launcher = CreateLauncher();
    QPointer<QDialog> seen;
    bool launcherHidden = false;
    QString totals;
    SetModalHandler([&](QDialog& dialog) {
        seen = &dialog;
        launcherHidden = !launcher->isVisible();
        if (auto* items = dialog.findChild<TLabel*>("LabelItems"))
            totals = items->text();
        dialog.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(launcher->BtnCut, Qt::LeftButton);

    EXPECT_TRUE(launcherHidden);
    EXPECT_EQ(totals, "The list has 0 Items. Total duration 00:00:00:000");
    EXPECT_TRUE(seen.isNull()) << "the cut window must be destroyed after its run";
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LauncherTest, LauncherComesBackWhenTheCutWindowFails) {
    auto launcher = CreateLauncher();
    QPointer<QDialog> seen;
    SetModalHandler([&](QDialog& dialog) -> int {
        seen = &dialog;
        throw std::runtime_error("out of windows");
    });
    launcher->BtnCutClick();
    EXPECT_TRUE(seen.isNull());
    EXPECT_TRUE(launcher->isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "out of windows");
    EXPECT_EQ(shown[0].Caption, "Error");
    EXPECT_EQ(shown[0].Icon, TMsgIcon::Error);
}

TEST_F(LauncherTest, JoinRunsTheJoinWindowModallyAndComesBack) {
    auto launcher = CreateLauncher();
    QPointer<QDialog> seen;
    bool launcherHidden = false;
    QString title;
    SetModalHandler([&](QDialog& dialog) {
        seen = &dialog;
        launcherHidden = !launcher->isVisible();
        if (auto* label = dialog.findChild<TLabel*>("LabelTitle"))
            title = label->text();
        dialog.close();
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(launcher->BtnJoin, Qt::LeftButton);

    EXPECT_TRUE(launcherHidden);
    EXPECT_EQ(seen.isNull(), true) << "the join window must be destroyed after its run";
    EXPECT_EQ(title, "Orvia Joiner");
    EXPECT_TRUE(launcher->isVisible());
    EXPECT_TRUE(shown.empty());
}

TEST_F(LauncherTest, LauncherComesBackWhenTheJoinWindowFails) {
    auto launcher = CreateLauncher();
    SetModalHandler([&](QDialog&) -> int { throw std::runtime_error("out of windows"); });
    launcher->BtnJoinClick();
    EXPECT_TRUE(launcher->isVisible());
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].Text, "out of windows");
    EXPECT_EQ(shown[0].Caption, "Error");
}

TEST_F(LauncherTest, ClosingWritesTheLanguageBack) {
    const std::pair<QString, QString> cases[] = {{"", "English"}, {"Chinese", "Chinese"}};
    for (const auto& [saved, written] : cases) {
        QFile::remove(OptionsFilePath());
        if (!saved.isEmpty())
            WriteLanguageOption(saved);
        auto launcher = CreateLauncher();
        QTest::mouseClick(launcher->BtnSysClose, Qt::LeftButton);
        EXPECT_FALSE(launcher->isVisible());
        EXPECT_EQ(ReadLanguageOption(), written) << saved.toStdString();
        EXPECT_TRUE(OptionsText().contains("[LANGUAGE]")) << OptionsText().toStdString();
    }
}

TEST_F(LauncherTest, MinimiseTakesEveryWindowDown) {
    auto launcher = CreateLauncher();
    QWidget other;
    other.show();
    QTest::mouseClick(launcher->BtnSysMinSize, Qt::LeftButton);
    EXPECT_TRUE(launcher->isMinimized());
    EXPECT_TRUE(other.isMinimized());
}

} // namespace
