; Orvia Cutter Joiner: 简体中文界面文字 (UTF-8)。键为 控件名 "." 属性名；单独的 "Caption" 指窗口本身。
; "1%" 和 "2%" 是程序填入的占位符，翻译时须保留。

[FrmVanta]
Language.Hint=界面语言
BtnSysMinSize.Hint=最小化
BtnSysClose.Hint=关闭
BtnCut.Caption=剪切
BtnJoin.Caption=合并
PM_English.Caption=English
PM_Chinese.Caption=简体中文

[FrmSelva]
BtnSysMinSize.Hint=最小化
BtnSysClose.Hint=关闭
BtnOpen.Caption=打开
BtnCut.Caption=剪切
BtnAddItem.Hint=添加片段
BtnDelItem.Hint=删除
BtnHelp.Hint=帮助
LabelStep1.Caption=第一步 - 打开一个视频文件
LabelStep2.Caption=第二步 - 设置片段的开始和结束标记
LabelStep3.Caption=第三步 - 开始剪切
BtnPreKey.Hint=上一个关键帧
BtnPlay.Hint=播放
BtnPause.Hint=暂停
BtnStop.Hint=停止
BtnNextFrame.Hint=下一帧
BtnNextKey.Hint=下一个关键帧
BtnSound.Hint=静音
BtnSoundx.Hint=取消静音
TrackBarA.Hint=音量
ImageStart.Hint=拖动以设置开始标记
ImageEnd.Hint=拖动以设置结束标记
BtnSetBegin.Hint=设为开始标记
BtnGoToBegin.Hint=定位到开始标记
BtnGoToEnd.Hint=定位到结束标记
BtnSetEnd.Hint=设为结束标记
LabelOutPutTitle.Caption=输出：
LabelSpeedTitle.Caption=速度：
OpenDialogVideo.Filter=视频文件|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|所有文件|*.*

[FrmSelvaQuery]
Caption=剪切
LabelFolder.Caption=输出文件夹
BtnOpen.Caption=打开
RBtnSelva.Caption=快速剪切
LabelFast.Caption=速度快，但视频开头可能会多出几秒。输出文件的格式与原视频相同。
CheckExactStart.Caption=精确从开始标记处开始
RBtnRecode.Caption=重新编码视频
LabelRecode.Caption=速度较慢，但剪切精确，可选择不同的输出格式。
LabelFormat.Caption=文件格式
LabelVideo.Caption=视频信息
LabelAudio.Caption=音频信息
BtnSetting.Caption=编码设置
BtnOk.Caption=确定
BtnCancel.Caption=取消

[FrmMyEncode]
Caption=编码设置
LabelVideo.Caption=视频
LabelFormat.Caption=格式
LabelEncoder.Caption=视频编码器
LabelVBitR.Caption=码率
LabelKbps1.Caption=Kbps
LabelFramRate.Caption=帧率
LabelFrameSize.Caption=画面尺寸
Labelx.Caption=X
LabelAudio.Caption=音频
LabelAEncoder.Caption=音频编码器
LabelABitR.Caption=码率
Label1.Caption=Kbps
LabelAudioSR.Caption=采样率
LabelHz.Caption=Hz
LabelAudioChannel.Caption=声道
BtnOk.Caption=确定
BtnCancel.Caption=取消

[FrmBrisa]
BtnSysMinSize.Hint=最小化
BtnSysClose.Hint=关闭
BtnOpen.Caption=打开
BtnJoin.Caption=合并
BtnDelItem.Hint=删除
BtnMoveUp.Hint=上移
BtnMovedown.Hint=下移
BtnHelp.Hint=帮助
PM_Play.Caption=播放
PM_Moveup.Caption=上移
PM_Movedown.Caption=下移
PM_Remove.Caption=删除
LabelStep1.Caption=第一步 - 打开视频文件
LabelStep2.Caption=第二步 - 开始合并
BtnPlay.Hint=播放
BtnPause.Hint=暂停
BtnStop.Hint=停止
BtnSound.Hint=静音
BtnSoundx.Hint=取消静音
TrackBarA.Hint=音量
LabelOutPutTitle.Caption=输出：
LabelSpeedTitle.Caption=速度：
OpenDialogVideo.Filter=视频文件|*.3GP;*.ASF;*.AVI;*.AVM;*.AVS;*.DAT;*.FLV;*.MKV;*.MOV;*.MP4;*.MPEG;*.MPG;*.NSV;*.OGM;*.RM;*.RMVB;*.TP;*.TS;*.VOB;*.WMV;|所有文件|*.*

[FrmBrisaQuery]
Caption=合并
LabelName.Caption=文件名
LabelFolder.Caption=输出文件夹
BtnOpen.Caption=打开
LabelFormat.Caption=文件格式
LabelVideoInfo.Caption=视频信息
LabelAudioInfo.Caption=音频信息
BtnSetting.Caption=编码设置
BtnOk.Caption=确定
BtnCancel.Caption=取消

[Messages]
MS_Ok=确定
MS_Info=提示
MS_Error=错误
MS_Cancel=取消
MS_Len=时长
MS_File=文件
MS_Size=尺寸
MS_ErrorOpen=无法打开该文件。
MS_ErrorLib=无法加载媒体库。
MS_InfoMaxItem=最多只能添加 1% 个片段。
MS_BtnResume=继续
MS_BtnPause=暂停
MS_Auto=自动
MS_Custom=自定义
MS_Mono=单声道
MS_Stereo=立体声
MS_DelQuery=确定要删除选中的项目吗？
MS_Items1=列表中共有 1% 个项目，总时长 2%
MS_Items2=列表中共有 1% 个项目，总时长 2%
MS_PathNotExist=输出文件夹不存在。
MS_InfoComplet=任务已完成
MS_InfoCancelTask=确定要取消任务吗？
MS_Process=第 1% 个，共 2% 个
MS_FileExists=1% 文件已存在，请重新命名。
MS_NameNull=请填写文件名。
MS_NeedMore=至少需要两个视频。
MS_NeedSel=请先添加视频并在列表中选中。
MS_NeedVideo=请先打开一个视频文件。
MS_WizardInfo1=请选择您要使用的模式
MS_WizardInfo2=剪切视频中的某些片段
MS_WizardInfo3=将多个视频文件合并为一个
MS_NoHandler=系统中没有能打开“1%”的程序。
