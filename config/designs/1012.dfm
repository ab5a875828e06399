object lblTitle: TLabel
  Left = 323
  Top = 10
  Width = 114
  Height = 20
  Caption = '宗地基本信息'
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
  Transparent = True
  Hint = 'DesBox'
end
object Shape1: TShape
  Left = 12
  Top = 38
  Width = 736
  Height = 2
  Brush.Color = clNavy
  Pen.Color = clNavy
  Hint = 'DesBox'
end
object lblZDDM: TLabel
  Left = 12
  Top = 52
  Width = 90
  Height = 12
  Caption = '宗地代码*'
  Transparent = True
  Hint = 'DesBox'
end
object edZDDM: TDBEdit
  Left = 152
  Top = 48
  Width = 200
  Height = 20
  DataField = 'ZDDM'
  Tag = 101201
  TabOrder = 0
  Hint = 'DesBox'
end
object lblZDMC: TLabel
  Left = 400
  Top = 52
  Width = 90
  Height = 12
  Caption = '宗地名称*'
  Transparent = True
  Hint = 'DesBox'
end
object edZDMC: TDBEdit
  Left = 516
  Top = 48
  Width = 232
  Height = 20
  DataField = 'ZDMC'
  Tag = 101202
  TabOrder = 1
  Hint = 'DesBox'
end
object lblBDCDYH: TLabel
  Left = 12
  Top = 80
  Width = 90
  Height = 12
  Caption = '不动产单元号'
  Transparent = True
  Hint = 'DesBox'
end
object edBDCDYH: TDBEdit
  Left = 152
  Top = 76
  Width = 160
  Height = 20
  DataField = 'BDCDYH'
  Color = clInfoBk
  Tag = 101203
  TabOrder = 2
  Hint = 'DesBox'
end
object btnRefresh: TqxDBTextBtn
  Left = 316
  Top = 75
  Width = 75
  Height = 22
  Caption = '重新生成'
  DataField = 'BDCDYH'
  Tag = 101203
  qxBtnStyle = qxbsRefresh
  TabOrder = 3
  Hint = 'DesBox'
end
object lblZL: TLabel
  Left = 400
  Top = 80
  Width = 90
  Height = 12
  Caption = '土地坐落'
  Transparent = True
  Hint = 'DesBox'
end
object edZL: TDBEdit
  Left = 516
  Top = 76
  Width = 232
  Height = 20
  DataField = 'ZL'
  Tag = 101204
  TabOrder = 4
  Hint = 'DesBox'
end
object lblTDYT: TLabel
  Left = 12
  Top = 108
  Width = 90
  Height = 12
  Caption = '土地用途*'
  Transparent = True
  Hint = 'DesBox'
end
object lkTDYT: TDBLookupComboBox
  Left = 152
  Top = 104
  Width = 200
  Height = 20
  DataField = 'TDYT'
  Tag = 101205
  TabOrder = 5
  Hint = 'DesBox'
end
object lblQLXZ: TLabel
  Left = 400
  Top = 108
  Width = 90
  Height = 12
  Caption = '权利性质'
  Transparent = True
  Hint = 'DesBox'
end
object cbQLXZ: TDBComboBox
  Left = 516
  Top = 104
  Width = 140
  Height = 20
  DataField = 'QLXZ'
  ItemHeight = 12
  Tag = 101206
  TabOrder = 6
  Hint = 'DesBox'
end
object lblTDJB: TLabel
  Left = 12
  Top = 136
  Width = 90
  Height = 12
  Caption = '土地级别'
  Transparent = True
  Hint = 'DesBox'
end
object cbTDJB: TDBComboBox
  Left = 152
  Top = 132
  Width = 80
  Height = 20
  DataField = 'TDJB'
  ItemHeight = 12
  Tag = 101207
  TabOrder = 7
  Hint = 'DesBox'
end
object lblQSLY: TLabel
  Left = 400
  Top = 136
  Width = 90
  Height = 12
  Caption = '权属来源'
  Transparent = True
  Hint = 'DesBox'
end
object edQSLY: TDBEdit
  Left = 516
  Top = 132
  Width = 160
  Height = 20
  DataField = 'QSLY'
  Tag = 101213
  TabOrder = 8
  Hint = 'DesBox'
end
object btnParcelCode: TqxDBTextBtn
  Left = 680
  Top = 131
  Width = 60
  Height = 22
  Caption = '选择'
  DataField = 'QSLY'
  Tag = 101213
  qxBtnStyle = qxbsParcelCode
  ProcName = 'qxMis.tcSelQSLY'
  TabOrder = 9
  Hint = 'DesBox'
end
object lblZDMJ: TLabel
  Left = 12
  Top = 164
  Width = 90
  Height = 12
  Caption = '宗地面积（平方米）*'
  Transparent = True
  Hint = 'DesBox'
end
object edZDMJ: TDBEdit
  Left = 152
  Top = 160
  Width = 120
  Height = 20
  DataField = 'ZDMJ'
  Tag = 101208
  TabOrder = 10
  Hint = 'DesBox'
end
object lblJZMJ: TLabel
  Left = 400
  Top = 164
  Width = 90
  Height = 12
  Caption = '建筑面积（平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edJZMJ: TDBEdit
  Left = 516
  Top = 160
  Width = 120
  Height = 20
  DataField = 'JZMJ'
  Tag = 101209
  TabOrder = 11
  Hint = 'DesBox'
end
object lblJZZDMJ: TLabel
  Left = 12
  Top = 192
  Width = 90
  Height = 12
  Caption = '建筑占地面积（平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edJZZDMJ: TDBEdit
  Left = 152
  Top = 188
  Width = 120
  Height = 20
  DataField = 'JZZDMJ'
  Tag = 101218
  TabOrder = 12
  Hint = 'DesBox'
end
object lblJZMD: TLabel
  Left = 400
  Top = 192
  Width = 90
  Height = 12
  Caption = '建筑密度（%）'
  Transparent = True
  Hint = 'DesBox'
end
object edJZMD: TDBEdit
  Left = 516
  Top = 188
  Width = 120
  Height = 20
  DataField = 'JZMD'
  Color = clInfoBk
  Tag = 101219
  TabOrder = 13
  Hint = 'DesBox'
end
object lblRJL: TLabel
  Left = 12
  Top = 220
  Width = 90
  Height = 12
  Caption = '容积率'
  Transparent = True
  Hint = 'DesBox'
end
object edRJL: TDBEdit
  Left = 152
  Top = 216
  Width = 120
  Height = 20
  DataField = 'RJL'
  Color = clInfoBk
  Tag = 101210
  TabOrder = 14
  Hint = 'DesBox'
end
object lblSYQQSRQ: TLabel
  Left = 12
  Top = 248
  Width = 90
  Height = 12
  Caption = '使用期限起'
  Transparent = True
  Hint = 'DesBox'
end
object edSYQQSRQ: TDBEdit
  Left = 152
  Top = 244
  Width = 120
  Height = 20
  DataField = 'SYQQSRQ'
  Tag = 101211
  TabOrder = 15
  Hint = 'DesBox'
end
object lblSYQZZRQ: TLabel
  Left = 400
  Top = 248
  Width = 90
  Height = 12
  Caption = '使用期限止'
  Transparent = True
  Hint = 'DesBox'
end
object edSYQZZRQ: TDBEdit
  Left = 516
  Top = 244
  Width = 120
  Height = 20
  DataField = 'SYQZZRQ'
  Tag = 101212
  TabOrder = 16
  Hint = 'DesBox'
end
object gbSZ: TGroupBox
  Left = 12
  Top = 274
  Width = 440
  Height = 136
  Caption = '宗地四至'
  TabOrder = 17
  Hint = 'DesBox'
end
object lblSZD: TLabel
  Left = 12
  Top = 24
  Width = 42
  Height = 12
  Caption = '东至'
  Transparent = True
  Hint = 'gbSZ'
end
object edSZD: TDBEdit
  Left = 60
  Top = 20
  Width = 370
  Height = 20
  DataField = 'SZD'
  Tag = 101214
  TabOrder = 0
  Hint = 'gbSZ'
end
object lblSZN: TLabel
  Left = 12
  Top = 52
  Width = 42
  Height = 12
  Caption = '南至'
  Transparent = True
  Hint = 'gbSZ'
end
object edSZN: TDBEdit
  Left = 60
  Top = 48
  Width = 370
  Height = 20
  DataField = 'SZN'
  Tag = 101215
  TabOrder = 1
  Hint = 'gbSZ'
end
object lblSZX: TLabel
  Left = 12
  Top = 80
  Width = 42
  Height = 12
  Caption = '西至'
  Transparent = True
  Hint = 'gbSZ'
end
object edSZX: TDBEdit
  Left = 60
  Top = 76
  Width = 370
  Height = 20
  DataField = 'SZX'
  Tag = 101216
  TabOrder = 2
  Hint = 'gbSZ'
end
object lblSZB: TLabel
  Left = 12
  Top = 108
  Width = 42
  Height = 12
  Caption = '北至'
  Transparent = True
  Hint = 'gbSZ'
end
object edSZB: TDBEdit
  Left = 60
  Top = 104
  Width = 370
  Height = 20
  DataField = 'SZB'
  Tag = 101217
  TabOrder = 3
  Hint = 'gbSZ'
end
object Panel1: TPanel
  Left = 468
  Top = 280
  Width = 280
  Height = 130
  BevelOuter = bvLowered
  Caption = ''
  TabOrder = 18
  Hint = 'DesBox'
end
object imgZDSYT: TqxDBImage
  Left = 2
  Top = 2
  Width = 276
  Height = 126
  DataField = 'ZDSYT'
  Stretch = True
  Tag = 101220
  TabOrder = 0
  Hint = 'Panel1'
end
object Label1: TLabel
  Left = 468
  Top = 414
  Width = 160
  Height = 12
  Caption = '宗地示意图（双击编辑）'
  Transparent = True
  Hint = 'DesBox'
end
object Label2: TLabel
  Left = 12
  Top = 436
  Width = 40
  Height = 12
  Caption = '备注'
  Transparent = True
  Hint = 'DesBox'
end
object reBZ: TDBRichEdit
  Left = 152
  Top = 434
  Width = 596
  Height = 60
  DataField = 'BZ'
  ScrollBars = ssVertical
  Tag = 101221
  TabOrder = 19
  Hint = 'DesBox'
end
object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' 宗地基本信息')
  Left = 8
  Top = 8
end
