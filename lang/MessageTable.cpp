/*
 * Keeps the program's message texts in two parallel arrays indexed by TMessageId: a constant table
 * of keys and English defaults, and the current texts. Msg reads the current texts, while
 * SetMessage, LoadDefaultMessages and ClearMessages change them. Msg does not fall back to the
 * default, so a text stays empty until something sets it.
 */
#include "lang/MessageTable.h"

#include <array>

namespace {

struct TMessageRow {
    // Read only by the compile-time order check; lookups go by index.
    TMessageId Id;
    const char* Key;
    const char* Default;
};

// In the order of the enum, so a row is found by its index.
constexpr std::array<TMessageRow, MS_Count> kMessages = {{
    {MS_Ok, "MS_Ok", "Ok"},
    {MS_Info, "MS_Info", "Information"},
    {MS_Error, "MS_Error", "Error"},
    {MS_Cancel, "MS_Cancel", "Cancel"},
    {MS_Len, "MS_Len", "Length"},
    {MS_File, "MS_File", "File"},
    {MS_Size, "MS_Size", "Size"},
    {MS_ErrorOpen, "MS_ErrorOpen", "Can not open the file."},
    {MS_ErrorLib, "MS_ErrorLib", "Can not load the library."},
    {MS_InfoMaxItem, "MS_InfoMaxItem", "You can only add up to 1% items."},
    {MS_BtnResume, "MS_BtnResume", "Resume"},
    {MS_BtnPause, "MS_BtnPause", "Pause"},
    {MS_Auto, "MS_Auto", "Auto"},
    {MS_Custom, "MS_Custom", "Custom"},
    {MS_Mono, "MS_Mono", "Mono"},
    {MS_Stereo, "MS_Stereo", "Stereo"},
    {MS_DelQuery, "MS_DelQuery", "Remove the selected items, are you sure?"},
    {MS_Items1, "MS_Items1", "The list has 1% Item. Total duration 2%"},
    {MS_Items2, "MS_Items2", "The list has 1% Items. Total duration 2%"},
    {MS_PathNotExist, "MS_PathNotExist", "Output folder does not exist."},
    {MS_InfoComplet, "MS_InfoComplet", "Task has been completed"},
    {MS_InfoCancelTask, "MS_InfoCancelTask", "Are you sure you want to cancel?"},
    {MS_Process, "MS_Process", "1% of 2%"},
    {MS_FileExists, "MS_FileExists", "1% The file already exists, please rename."},
    {MS_NameNull, "MS_NameNull", "Please fill in the file name."},
    {MS_NeedMore, "MS_NeedMore", "Two or more videos are required."},
    {MS_NeedSel, "MS_NeedSel", "Please add and select videos in the list."},
    {MS_NeedVideo, "MS_NeedVideo", "Please open a video file."},
    {MS_WizardInfo1, "MS_WizardInfo1", "Please select the mode you want to use"},
    {MS_WizardInfo2, "MS_WizardInfo2", "Cut certain parts of video"},
    {MS_WizardInfo3, "MS_WizardInfo3", "Join multiple video files"},
    {MS_NoHandler, "MS_NoHandler", "There is no program on this system that can open \"1%\"."},
}};

// Also catches a forgotten row: the array is then filled up with zeroed rows whose Id equals MS_Ok
// (0). Without the last row, index 31 would hold Id 0 and the build would stop.
constexpr bool RowsFollowTheEnum() {
    for (int i = 0; i < MS_Count; ++i)
        if (kMessages[i].Id != i)
            return false;
    return true;
}
static_assert(RowsFollowTheEnum(), "message rows must be in enum order");

std::array<QString, MS_Count>& Texts() {
    // Created on the first call, so it is ready even for a caller that runs during static
    // initialisation.
    static std::array<QString, MS_Count> texts;
    return texts;
}

} // namespace

QString MessageKey(TMessageId id) {
    return QString::fromLatin1(kMessages.at(id).Key);
}

QString MessageDefault(TMessageId id) {
    return QString::fromUtf8(kMessages.at(id).Default);
}

// The reference is to the live slot: a later SetMessage or ClearMessages changes what the caller
// sees, so copy the text to keep it.
const QString& Msg(TMessageId id) {
    return Texts().at(id);
}

void SetMessage(TMessageId id, const QString& text) {
    Texts().at(id) = text;
}

void LoadDefaultMessages() {
    for (int i = 0; i < MS_Count; ++i)
        SetMessage(TMessageId(i), MessageDefault(TMessageId(i)));
}

void ClearMessages() {
    for (QString& text : Texts())
        text.clear();
}
