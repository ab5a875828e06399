object lblTitle: TLabel
  Left = 342
  Top = 10
  Width = 76
  Height = 20
  Caption = '登记审核'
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
object mmSHYJ: TDBMemo
  Left = 108
  Top = 48
  Width = 640
  Height = 100
  DataField = 'SHYJ'
  ScrollBars = ssVertical
  Tag = 102501
  TabOrder = 0
  Hint = 'DesBox'
end
object lblSHR: TLabel
  Left = 12
  Top = 160
  Width = 90
  Height = 12
  Caption = '审核人'
  Transparent = True
  Hint = 'DesBox'
end
object edSHR: TDBEdit
  Left = 108
  Top = 156
  Width = 140
  Height = 20
  DataField = 'SHR'
  Tag = 102502
  TabOrder = 1
  Hint = 'DesBox'
end
object lblSHSJ: TLabel
  Left = 392
  Top = 160
  Width = 90
  Height = 12
  Caption = '审核时间'
  Transparent = True
  Hint = 'DesBox'
end
object edSHSJ: TDBEdit
  Left = 488
  Top = 156
  Width = 140
  Height = 20
  DataField = 'SHSJ'
  Color = clInfoBk
  Tag = 102503
  TabOrder = 2
  Hint = 'DesBox'
end
object lblDJZMH: TLabel
  Left = 12
  Top = 188
  Width = 114
  Height = 12
  Caption = '不动产登记证明号'
  Transparent = True
  Hint = 'DesBox'
end
object edDJZMH: TDBEdit
  Left = 132
  Top = 184
  Width = 240
  Height = 20
  DataField = 'DJZMH'
  Tag = 102504
  TabOrder = 3
  Hint = 'DesBox'
end
object DBNavigator1: TDBNavigator
  Left = 108
  Top = 216
  Width = 125
  Height = 22
  VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert]
  Flat = True
  Tag = 1
  TabOrder = 4
  Hint = 'DesBox'
end
