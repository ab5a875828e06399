object lblTitle: TLabel
  Left = 323
  Top = 10
  Width = 114
  Height = 20
  Caption = '抵押合同信息'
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
object lblHTBH: TLabel
  Left = 12
  Top = 52
  Width = 90
  Height = 12
  Caption = '抵押合同编号*'
  Transparent = True
  Hint = 'DesBox'
end
object edHTBH: TDBEdit
  Left = 108
  Top = 48
  Width = 240
  Height = 20
  DataField = 'HTBH'
  Tag = 102401
  TabOrder = 0
  Hint = 'DesBox'
end
object lblDYR: TLabel
  Left = 12
  Top = 80
  Width = 90
  Height = 12
  Caption = '抵押人'
  Transparent = True
  Hint = 'DesBox'
end
object edDYR: TDBEdit
  Left = 108
  Top = 76
  Width = 240
  Height = 20
  DataField = 'DYR'
  Color = clInfoBk
  Tag = 102402
  TabOrder = 1
  Hint = 'DesBox'
end
object lblDYQR: TLabel
  Left = 392
  Top = 80
  Width = 90
  Height = 12
  Caption = '抵押权人'
  Transparent = True
  Hint = 'DesBox'
end
object edDYQR: TDBEdit
  Left = 488
  Top = 76
  Width = 240
  Height = 20
  DataField = 'DYQR'
  Color = clInfoBk
  Tag = 102403
  TabOrder = 2
  Hint = 'DesBox'
end
object Label1: TLabel
  Left = 12
  Top = 106
  Width = 60
  Height = 12
  Caption = '抵押宗地'
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
  Transparent = True
  Hint = 'DesBox'
end
object grdDYZD: TDBGrid
  Left = 12
  Top = 124
  Width = 736
  Height = 130
  Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
  TitleFont.Charset = GB2312_CHARSET
  TitleFont.Color = clWindowText
  TitleFont.Height = -12
  TitleFont.Name = '宋体'
  TitleFont.Style = []
  Tag = 102404
  Columns = <
    item
      Expanded = False
      FieldName = 'QD_ZDDM'
      Title.Alignment = taCenter
      Title.Caption = '宗地代码'
      Width = 160
      Visible = True
    end
    item
      Expanded = False
      FieldName = 'QD_ZL'
      Title.Alignment = taCenter
      Title.Caption = '坐落'
      Width = 360
      Visible = True
    end
    item
      Expanded = False
      FieldName = 'QD_MJ'
      Title.Alignment = taCenter
      Title.Caption = '面积（平方米）'
      Width = 120
      Visible = True
    end>
  TabOrder = 3
  Hint = 'DesBox'
end
object lblDYMJ: TLabel
  Left = 12
  Top = 266
  Width = 144
  Height = 12
  Caption = '抵押土地面积（平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edDYMJ: TDBEdit
  Left = 162
  Top = 262
  Width = 140
  Height = 20
  DataField = 'DYMJ'
  Color = clInfoBk
  Tag = 102405
  TabOrder = 4
  Hint = 'DesBox'
end
object lblPGZZ: TLabel
  Left = 392
  Top = 266
  Width = 114
  Height = 12
  Caption = '评估总值（元）'
  Transparent = True
  Hint = 'DesBox'
end
object edPGZZ: TDBEdit
  Left = 512
  Top = 262
  Width = 140
  Height = 20
  DataField = 'PGZZ'
  Color = clInfoBk
  Tag = 102406
  TabOrder = 5
  Hint = 'DesBox'
end
object lblDYJE: TLabel
  Left = 12
  Top = 294
  Width = 144
  Height = 12
  Caption = '抵押金额（元）*'
  Transparent = True
  Hint = 'DesBox'
end
object edDYJE: TDBEdit
  Left = 162
  Top = 290
  Width = 140
  Height = 20
  DataField = 'DYJE'
  Tag = 102407
  TabOrder = 6
  Hint = 'DesBox'
end
object lblDYL: TLabel
  Left = 392
  Top = 294
  Width = 114
  Height = 12
  Caption = '抵押率（%）'
  Transparent = True
  Hint = 'DesBox'
end
object edDYL: TDBEdit
  Left = 512
  Top = 290
  Width = 80
  Height = 20
  DataField = 'DYL'
  Color = clInfoBk
  Tag = 102408
  TabOrder = 7
  Hint = 'DesBox'
end
object lblDYQXQ: TLabel
  Left = 12
  Top = 322
  Width = 144
  Height = 12
  Caption = '抵押期限起'
  Transparent = True
  Hint = 'DesBox'
end
object edDYQXQ: TDBEdit
  Left = 162
  Top = 318
  Width = 120
  Height = 20
  DataField = 'DYQX_Q'
  Tag = 102409
  TabOrder = 8
  Hint = 'DesBox'
end
object lblDYQXZ: TLabel
  Left = 392
  Top = 322
  Width = 114
  Height = 12
  Caption = '抵押期限止'
  Transparent = True
  Hint = 'DesBox'
end
object edDYQXZ: TDBEdit
  Left = 512
  Top = 318
  Width = 120
  Height = 20
  DataField = 'DYQX_Z'
  Tag = 102410
  TabOrder = 9
  Hint = 'DesBox'
end
object Label2: TLabel
  Left = 12
  Top = 348
  Width = 160
  Height = 12
  Caption = '抵押合同文本（双击打开）'
  Transparent = True
  Hint = 'DesBox'
end
object oleHTWB: TOleContainer
  Left = 12
  Top = 364
  Width = 300
  Height = 140
  AllowInPlace = False
  AutoActivate = aaManual
  AutoVerbMenu = False
  Caption = ''
  Color = clWindow
  Tag = 102411
  TabOrder = 10
  Hint = 'DesBox'
end
object Label3: TLabel
  Left = 330
  Top = 348
  Width = 40
  Height = 12
  Caption = '备注'
  Transparent = True
  Hint = 'DesBox'
end
object mmBZ: TDBMemo
  Left = 330
  Top = 364
  Width = 418
  Height = 140
  DataField = 'BZ'
  ScrollBars = ssVertical
  Tag = 102412
  TabOrder = 11
  Hint = 'DesBox'
end
