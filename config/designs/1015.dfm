object lblTitle: TLabel
  Left = 285
  Top = 10
  Width = 190
  Height = 20
  Caption = '土地出让价款缴纳情况'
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
object gbHT: TGroupBox
  Left = 12
  Top = 46
  Width = 736
  Height = 108
  Caption = '出让合同'
  TabOrder = 0
  Hint = 'DesBox'
end
object lblCRHTBH: TLabel
  Left = 12
  Top = 24
  Width = 114
  Height = 12
  Caption = '出让合同编号*'
  Transparent = True
  Hint = 'gbHT'
end
object edCRHTBH: TDBEdit
  Left = 144
  Top = 20
  Width = 200
  Height = 20
  DataField = 'CRHTBH'
  Tag = 101501
  TabOrder = 0
  Hint = 'gbHT'
end
object lblQDRQ: TLabel
  Left = 380
  Top = 24
  Width = 104
  Height = 12
  Caption = '合同签订日期'
  Transparent = True
  Hint = 'gbHT'
end
object edQDRQ: TDBEdit
  Left = 496
  Top = 20
  Width = 120
  Height = 20
  DataField = 'QDRQ'
  Tag = 101502
  TabOrder = 1
  Hint = 'gbHT'
end
object lblCRDJ: TLabel
  Left = 12
  Top = 52
  Width = 114
  Height = 12
  Caption = '出让单价（元/平方米）'
  Transparent = True
  Hint = 'gbHT'
end
object edCRDJ: TDBEdit
  Left = 144
  Top = 48
  Width = 120
  Height = 20
  DataField = 'CRDJ'
  Tag = 101503
  TabOrder = 2
  Hint = 'gbHT'
end
object lblCRMJ: TLabel
  Left = 380
  Top = 52
  Width = 104
  Height = 12
  Caption = '出让面积（平方米）'
  Transparent = True
  Hint = 'gbHT'
end
object edCRMJ: TDBEdit
  Left = 496
  Top = 48
  Width = 120
  Height = 20
  DataField = 'CRMJ'
  Color = clInfoBk
  Tag = 101505
  TabOrder = 3
  Hint = 'gbHT'
end
object lblCRJK: TLabel
  Left = 12
  Top = 80
  Width = 114
  Height = 12
  Caption = '出让价款（元）'
  Transparent = True
  Hint = 'gbHT'
end
object edCRJK: TDBEdit
  Left = 144
  Top = 76
  Width = 160
  Height = 20
  DataField = 'CRJK'
  Color = clInfoBk
  Tag = 101506
  TabOrder = 4
  Hint = 'gbHT'
end
object gbJK: TGroupBox
  Left = 12
  Top = 160
  Width = 736
  Height = 108
  Caption = '缴款情况'
  TabOrder = 1
  Hint = 'DesBox'
end
object lblJKFS: TLabel
  Left = 12
  Top = 24
  Width = 114
  Height = 12
  Caption = '缴款方式'
  Transparent = True
  Hint = 'gbJK'
end
object cbJKFS: TDBComboBox
  Left = 144
  Top = 20
  Width = 120
  Height = 20
  DataField = 'JKFS'
  ItemHeight = 12
  Tag = 101504
  TabOrder = 0
  Hint = 'gbJK'
end
object ckSFFQ: TDBCheckBox
  Left = 380
  Top = 22
  Width = 120
  Height = 17
  Caption = '分期缴纳'
  DataField = 'SFFQ'
  Tag = 101508
  TabOrder = 1
  Hint = 'gbJK'
end
object lblYJJE: TLabel
  Left = 12
  Top = 52
  Width = 114
  Height = 12
  Caption = '已缴金额（元）'
  Transparent = True
  Hint = 'gbJK'
end
object edYJJE: TDBEdit
  Left = 144
  Top = 48
  Width = 160
  Height = 20
  DataField = 'YJJE'
  Tag = 101507
  TabOrder = 2
  Hint = 'gbJK'
end
object lblJKRQ: TLabel
  Left = 380
  Top = 52
  Width = 104
  Height = 12
  Caption = '缴清日期'
  Transparent = True
  Hint = 'gbJK'
end
object edJKRQ: TDBEdit
  Left = 496
  Top = 48
  Width = 120
  Height = 20
  DataField = 'JKRQ'
  Tag = 101509
  TabOrder = 3
  Hint = 'gbJK'
end
object lblSKDW: TLabel
  Left = 12
  Top = 80
  Width = 114
  Height = 12
  Caption = '收款单位'
  Transparent = True
  Hint = 'gbJK'
end
object edSKDW: TDBEdit
  Left = 144
  Top = 76
  Width = 300
  Height = 20
  DataField = 'SKDW'
  Tag = 101510
  TabOrder = 4
  Hint = 'gbJK'
end
object Label1: TLabel
  Left = 12
  Top = 280
  Width = 40
  Height = 12
  Caption = '备注'
  Transparent = True
  Hint = 'DesBox'
end
object mmBZ: TDBMemo
  Left = 144
  Top = 278
  Width = 604
  Height = 60
  DataField = 'BZ'
  ScrollBars = ssVertical
  Tag = 101511
  TabOrder = 2
  Hint = 'DesBox'
end
