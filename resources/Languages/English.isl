; Orvia Cutter Joiner: English texts (UTF-8). Keys are control "." property; "Caption" alone is
; the window's own. The windows carry these texts as designed; the launcher takes them back from
; here when the user switches to English, and a translation covers the same keys.

[FrmVanta]
Language.Hint=Language
BtnSysMinSize.Hint=Minimize
BtnSysClose.Hint=Close
BtnCut.Caption=Cut
BtnJoin.Caption=Join
PM_English.Caption=English
PM_Chinese.Caption=简体中文

[FrmSelva]
BtnSysMinSize.Hint=Minimize
BtnSysClose.Hint=Close
BtnOpen.Caption=Open
BtnCut.Caption=Cut
BtnAddItem.Hint=Add item
BtnDelItem.Hint=Remove
BtnHelp.Hint=Help
LabelStep1.Caption=Step 1 - Open a video file
LabelStep2.Caption=Step 2 - Set video clip start and end tags
LabelStep3.Caption=Step 3 - start cutting
BtnPreKey.Hint=Previous keyframe
BtnPlay.Hint=Play
BtnPause.Hint=Pause
BtnStop.Hint=Stop
BtnNextFrame.Hint=Next frame
BtnNextKey.Hint=Next keyframe
BtnSound.Hint=Mute
BtnSoundx.Hint=Not muted
TrackBarA.Hint=Volume
ImageStart.Hint=Drag to set start tag
ImageEnd.Hint=Drag to set end tag
BtnSetBegin.Hint=Set as start tag
BtnGoToBegin.Hint=Locate to the start tag
BtnGoToEnd.Hint=Locate to the end tag
BtnSetEnd.Hint=Set as end tag
LabelOutPutTitle.Caption=Output:
LabelSpeedTitle.Caption=Speed:
OpenDialogVideo.Filter=Video files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|All Files|*.*

[FrmSelvaQuery]
Caption=Cut
LabelFolder.Caption=Output folder
BtnOpen.Caption=Open
RBtnSelva.Caption=Fast cut
LabelFast.Caption=It's fast but the video header may be a few seconds longer. The file format is the same as the original video.
CheckExactStart.Caption=Start exactly at the start tag
RBtnRecode.Caption=Recode the video
LabelRecode.Caption=Slow but precise. Different output video formats can be selected.
LabelFormat.Caption=File format
LabelVideo.Caption=Video info
LabelAudio.Caption=Audio info
BtnSetting.Caption=Encoding settings
BtnOk.Caption=OK
BtnCancel.Caption=Cancel

[FrmMyEncode]
Caption=Encoding settings
LabelVideo.Caption=Video
LabelFormat.Caption=Format
LabelEncoder.Caption=Video codec
LabelVBitR.Caption=Bitrate
LabelKbps1.Caption=Kbps
LabelFramRate.Caption=Frame rate
LabelFrameSize.Caption=Frame size
Labelx.Caption=X
LabelAudio.Caption=Audio
LabelAEncoder.Caption=Audio codec
LabelABitR.Caption=Bitrate
Label1.Caption=Kbps
LabelAudioSR.Caption=Sample rate
LabelHz.Caption=Hz
LabelAudioChannel.Caption=Channel
BtnOk.Caption=OK
BtnCancel.Caption=Cancel

[FrmBrisa]
BtnSysMinSize.Hint=Minimize
BtnSysClose.Hint=Close
BtnOpen.Caption=Open
BtnJoin.Caption=Join
BtnDelItem.Hint=Remove
BtnMoveUp.Hint=Move up
BtnMovedown.Hint=Move down
BtnHelp.Hint=Help
PM_Play.Caption=Play
PM_Moveup.Caption=Move up
PM_Movedown.Caption=Move down
PM_Remove.Caption=Remove
LabelStep1.Caption=Step 1 - Open video files
LabelStep2.Caption=Step 2 - Start joining
BtnPlay.Hint=Play
BtnPause.Hint=Pause
BtnStop.Hint=Stop
BtnSound.Hint=Mute
BtnSoundx.Hint=Not muted
TrackBarA.Hint=Volume
LabelOutPutTitle.Caption=Output:
LabelSpeedTitle.Caption=Speed:
OpenDialogVideo.Filter=Video files|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|All Files|*.*

[FrmBrisaQuery]
Caption=Join
LabelName.Caption=File name
LabelFolder.Caption=Output folder
BtnOpen.Caption=Open
LabelFormat.Caption=File format
LabelVideoInfo.Caption=Video info
LabelAudioInfo.Caption=Audio info
BtnSetting.Caption=Encoding settings
BtnOk.Caption=OK
BtnCancel.Caption=Cancel

[Messages]
MS_Ok=Ok
MS_Info=Information
MS_Error=Error
MS_Cancel=Cancel
MS_Len=Length
MS_File=File
MS_Size=Size
MS_ErrorOpen=Can not open the file.
MS_ErrorLib=Can not load the library.
MS_InfoMaxItem=You can only add up to 1% items.
MS_BtnResume=Resume
MS_BtnPause=Pause
MS_Auto=Auto
MS_Custom=Custom
MS_Mono=Mono
MS_Stereo=Stereo
MS_DelQuery=Remove the selected items, are you sure?
MS_Items1=The list has 1% Item. Total duration 2%
MS_Items2=The list has 1% Items. Total duration 2%
MS_PathNotExist=Output folder does not exist.
MS_InfoComplet=Task has been completed
MS_InfoCancelTask=Are you sure you want to cancel?
MS_Process=1% of 2%
MS_FileExists=1% The file already exists, please rename.
MS_NameNull=Please fill in the file name.
MS_NeedMore=Two or more videos are required.
MS_NeedSel=Please add and select videos in the list.
MS_NeedVideo=Please open a video file.
MS_WizardInfo1=Please select the mode you want to use
MS_WizardInfo2=Cut certain parts of video
MS_WizardInfo3=Join multiple video files
MS_NoHandler=There is no program on this system that can open "1%".
