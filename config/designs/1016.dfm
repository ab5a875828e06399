object lblTitle: TLabel
  Left = 342
  Top = 10
  Width = 76
  Height = 20
  Caption = '审核意见'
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
object Label1: TLabel
  Left = 12
  Top = 50
  Width = 80
  Height = 12
  Caption = '审核意见*'
  Transparent = True
  Hint = 'DesBox'
end
object reSHYJ: TDBRichEdit
  Left = 108
  Top = 48
  Width = 640
  Height = 120
  DataField = 'SHYJ'
  ScrollBars = ssVertical
  Tag = 101601
  TabOrder = 0
  Hint = 'DesBox'
end
object lblSHJG: TLabel
  Left = 12
  Top = 180
  Width = 90
  Height = 12
  Caption = '审核结论*'
  Transparent = True
  Hint = 'DesBox'
end
object cbSHJG: TDBComboBox
  Left = 108
  Top = 176
  Width = 140
  Height = 20
  DataField = 'SHJG'
  ItemHeight = 12
  Tag = 101604
  TabOrder = 1
  Hint = 'DesBox'
end
object lblSHR: TLabel
  Left = 12
  Top = 208
  Width = 90
  Height = 12
  Caption = '审核人*'
  Transparent = True
  Hint = 'DesBox'
end
object edSHR: TDBEdit
  Left = 108
  Top = 204
  Width = 140
  Height = 20
  DataField = 'SHR'
  Tag = 101602
  TabOrder = 2
  Hint = 'DesBox'
end
object lblSHRQ: TLabel
  Left = 392
  Top = 208
  Width = 90
  Height = 12
  Caption = '审核日期'
  Transparent = True
  Hint = 'DesBox'
end
object edSHRQ: TDBEdit
  Left = 488
  Top = 204
  Width = 120
  Height = 20
  DataField = 'SHRQ'
  Color = clInfoBk
  Tag = 101603
  TabOrder = 3
  Hint = 'DesBox'
end
object DBNavigator1: TDBNavigator
  Left = 108
  Top = 240
  Width = 100
  Height = 22
  VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast]
  Flat = True
  Tag = 1
  TabOrder = 4
  Hint = 'DesBox'
end
object navAppend: TqxDBNavBtn
  Left = 216
  Top = 240
  Width = 80
  Height = 22
  Caption = '新增版本'
  Tag = 1
  qxBtnStyle = qxbsAppend
  TabOrder = 5
  Hint = 'DesBox'
end
