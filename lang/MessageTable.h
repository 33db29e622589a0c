// The texts the program composes itself, one per "MS_" key, each with its English default.
// Every text is empty until a language is applied. GUI thread only.
#pragma once

#include <QString>

enum TMessageId {
    MS_Ok,
    MS_Info,
    MS_Error, // the error caption; also the word after the count of failed tasks
    MS_Cancel,
    MS_Len,
    MS_File,
    MS_Size,
    MS_ErrorOpen,
    MS_ErrorLib,
    MS_InfoMaxItem,
    MS_BtnResume,
    MS_BtnPause,
    MS_Auto,
    MS_Custom,
    MS_Mono, // the channel entries of the encoding settings and the audio summary line
    MS_Stereo,
    MS_DelQuery,
    MS_Items1,
    MS_Items2,
    MS_PathNotExist,
    MS_InfoComplet,
    MS_InfoCancelTask,
    MS_Process,
    MS_FileExists,
    MS_NameNull,
    MS_NeedMore,
    MS_NeedSel,
    MS_NeedVideo,
    MS_WizardInfo1,
    MS_WizardInfo2,
    MS_WizardInfo3,
    MS_NoHandler, // Help or Open folder when the system has no program for the page or folder
    MS_Count
};

QString MessageKey(TMessageId id);     // "MS_Ok"
QString MessageDefault(TMessageId id); // "Ok"
const QString& Msg(TMessageId id);     // the current text
void SetMessage(TMessageId id, const QString& text);
// Every message back to its English default (what a language file without "Messages" gives).
void LoadDefaultMessages();
// Every message empty, as before the first language is applied.
void ClearMessages();
