object lblTitle: TLabel
  Left = 275
  Top = 10
  Width = 209
  Height = 20
  Caption = '土地用途变更登记申请书'
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
  Transparent = True
  Hint = 'DesBox'
end
object Bevel1: TBevel
  Left = 12
  Top = 38
  Width = 736
  Height = 2
  Shape = bsTopLine
  Hint = 'DesBox'
end
object lblSQRMC: TLabel
  Left = 12
  Top = 52
  Width = 90
  Height = 12
  Caption = '申请人*'
  Transparent = True
  Hint = 'DesBox'
end
object edSQRMC: TDBEdit
  Left = 108
  Top = 48
  Width = 240
  Height = 20
  DataField = 'SQRMC'
  Tag = 103101
  TabOrder = 0
  Hint = 'DesBox'
end
object lblZJHM: TLabel
  Left = 392
  Top = 52
  Width = 90
  Height = 12
  Caption = '证件号码'
  Transparent = True
  Hint = 'DesBox'
end
object edZJHM: TDBEdit
  Left = 488
  Top = 48
  Width = 240
  Height = 20
  DataField = 'ZJHM'
  Tag = 103102
  TabOrder = 1
  Hint = 'DesBox'
end
object gbZL: TGroupBox
  Left = 12
  Top = 78
  Width = 736
  Height = 52
  Caption = '土地坐落'
  TabOrder = 2
  Hint = 'DesBox'
end
object lblSZS: TLabel
  Left = 8
  Top = 24
  Width = 42
  Height = 12
  Caption = '所在市'
  Transparent = True
  Hint = 'gbZL'
end
object edSZS: TDBEdit
  Left = 56
  Top = 20
  Width = 80
  Height = 20
  DataField = 'SZS'
  Tag = 103103
  TabOrder = 0
  Hint = 'gbZL'
end
object lblSZQX: TLabel
  Left = 150
  Top = 24
  Width = 54
  Height = 12
  Caption = '所在区县'
  Transparent = True
  Hint = 'gbZL'
end
object edSZQX: TDBEdit
  Left = 210
  Top = 20
  Width = 90
  Height = 20
  DataField = 'SZQX'
  Tag = 103104
  TabOrder = 1
  Hint = 'gbZL'
end
object lblSZJD: TLabel
  Left = 312
  Top = 24
  Width = 102
  Height = 12
  Caption = '所在乡镇（街道）'
  Transparent = True
  Hint = 'gbZL'
end
object edSZJD: TDBEdit
  Left = 420
  Top = 20
  Width = 140
  Height = 20
  DataField = 'SZJD'
  Tag = 103105
  TabOrder = 2
  Hint = 'gbZL'
end
object btnXZQH: TqxButton
  Left = 580
  Top = 18
  Width = 120
  Height = 25
  Caption = '选择行政区'
  ClickStyle = qxBsCustomClick
  CantonInfo.CantonList = 'SZS;SZQX;SZJD'
  CantonInfo.TypeName = 'LinkageEditBtn'
  CantonInfo.Param = 'srctab=tcSelXZQH'
  TabOrder = 3
  Hint = 'gbZL'
end
object Label1: TLabel
  Left = 12
  Top = 142
  Width = 80
  Height = 12
  Caption = '变更原因*'
  Transparent = True
  Hint = 'DesBox'
end
object reBGYY: TDBRichEdit
  Left = 108
  Top = 140
  Width = 640
  Height = 70
  DataField = 'BGYY'
  ScrollBars = ssVertical
  Tag = 103106
  TabOrder = 3
  Hint = 'DesBox'
end
object lblSQRQ: TLabel
  Left = 12
  Top = 222
  Width = 90
  Height = 12
  Caption = '申请日期'
  Transparent = True
  Hint = 'DesBox'
end
object edSQRQ: TDBEdit
  Left = 108
  Top = 218
  Width = 120
  Height = 20
  DataField = 'SQRQ'
  Color = clInfoBk
  Tag = 103107
  TabOrder = 4
  Hint = 'DesBox'
end
object lblSFBJ: TLabel
  Left = 392
  Top = 222
  Width = 104
  Height = 12
  Caption = '需补缴出让价款'
  Transparent = True
  Hint = 'DesBox'
end
object cbSFBJ: TDBComboBox
  Left = 502
  Top = 218
  Width = 60
  Height = 20
  DataField = 'SFBJ'
  ItemHeight = 12
  Tag = 103110
  TabOrder = 5
  Hint = 'DesBox'
end
object lblPZWH: TLabel
  Left = 12
  Top = 250
  Width = 114
  Height = 12
  Caption = '规划变更批准文号'
  Transparent = True
  Hint = 'DesBox'
end
object edPZWH: TDBEdit
  Left = 132
  Top = 246
  Width = 220
  Height = 20
  DataField = 'PZWH'
  Tag = 103108
  TabOrder = 6
  Hint = 'DesBox'
end
object lblPZRQ: TLabel
  Left = 392
  Top = 250
  Width = 104
  Height = 12
  Caption = '批准日期'
  Transparent = True
  Hint = 'DesBox'
end
object edPZRQ: TDBEdit
  Left = 502
  Top = 246
  Width = 120
  Height = 20
  DataField = 'PZRQ'
  Tag = 103109
  TabOrder = 7
  Hint = 'DesBox'
end
object reNote: TRichEdit
  Left = 12
  Top = 280
  Width = 736
  Height = 60
  TabStop = False
  Color = clInfoBk
  ReadOnly = True
  Lines.Strings = (
    '填表说明：'
    '1. 土地用途变更须先取得规划变更批准文件；'
    '2. 坐落请点击“选择行政区”按钮选择到乡镇（街道）一级。')
  TabOrder = 8
  Hint = 'DesBox'
end
