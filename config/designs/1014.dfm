object lblTitle: TLabel
  Left = 332
  Top = 10
  Width = 95
  Height = 20
  Caption = '权利人信息'
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -19
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
  Transparent = True
  Hint = 'InSheetEditForm'
end
object Bevel1: TBevel
  Left = 12
  Top = 38
  Width = 736
  Height = 2
  Shape = bsTopLine
  Hint = 'InSheetEditForm'
end
object lblQLRMC: TLabel
  Left = 12
  Top = 52
  Width = 90
  Height = 12
  Caption = '权利人名称*'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edQLRMC: TDBEdit
  Left = 108
  Top = 48
  Width = 260
  Height = 20
  DataField = 'QLRMC'
  Tag = 101401
  TabOrder = 0
  Hint = 'InSheetEditForm'
end
object lblQLRLX: TLabel
  Left = 400
  Top = 52
  Width = 90
  Height = 12
  Caption = '权利人类型'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object cbQLRLX: TDBComboBox
  Left = 496
  Top = 48
  Width = 140
  Height = 20
  DataField = 'QLRLX'
  ItemHeight = 12
  Tag = 101402
  TabOrder = 1
  Hint = 'InSheetEditForm'
end
object lblZJZL: TLabel
  Left = 12
  Top = 80
  Width = 90
  Height = 12
  Caption = '证件种类'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object lkZJZL: TDBLookupComboBox
  Left = 108
  Top = 76
  Width = 160
  Height = 20
  DataField = 'ZJZL'
  Tag = 101403
  TabOrder = 2
  Hint = 'InSheetEditForm'
end
object lblZJHM: TLabel
  Left = 400
  Top = 80
  Width = 90
  Height = 12
  Caption = '证件号码*'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edZJHM: TDBEdit
  Left = 496
  Top = 76
  Width = 200
  Height = 20
  DataField = 'ZJHM'
  Tag = 101404
  TabOrder = 3
  Hint = 'InSheetEditForm'
end
object lblGYFS: TLabel
  Left = 12
  Top = 108
  Width = 90
  Height = 12
  Caption = '共有方式'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object cbGYFS: TDBComboBox
  Left = 108
  Top = 104
  Width = 140
  Height = 20
  DataField = 'GYFS'
  ItemHeight = 12
  Tag = 101405
  TabOrder = 4
  Hint = 'InSheetEditForm'
end
object lblQLBL: TLabel
  Left = 400
  Top = 108
  Width = 90
  Height = 12
  Caption = '权利比例（%）'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edQLBL: TDBEdit
  Left = 496
  Top = 104
  Width = 80
  Height = 20
  DataField = 'QLBL'
  Tag = 101406
  TabOrder = 5
  Hint = 'InSheetEditForm'
end
object lblTXDZ: TLabel
  Left = 12
  Top = 136
  Width = 90
  Height = 12
  Caption = '通讯地址'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edTXDZ: TDBEdit
  Left = 108
  Top = 132
  Width = 560
  Height = 20
  DataField = 'TXDZ'
  Tag = 101407
  TabOrder = 6
  Hint = 'InSheetEditForm'
end
object lblFRDB: TLabel
  Left = 12
  Top = 164
  Width = 90
  Height = 12
  Caption = '法定代表人'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edFRDB: TDBEdit
  Left = 108
  Top = 160
  Width = 140
  Height = 20
  DataField = 'FRDB'
  Tag = 101408
  TabOrder = 7
  Hint = 'InSheetEditForm'
end
object lblLXDH: TLabel
  Left = 400
  Top = 164
  Width = 90
  Height = 12
  Caption = '联系电话'
  Transparent = True
  Hint = 'InSheetEditForm'
end
object edLXDH: TDBEdit
  Left = 496
  Top = 160
  Width = 140
  Height = 20
  DataField = 'LXDH'
  Tag = 101409
  TabOrder = 8
  Hint = 'InSheetEditForm'
end
