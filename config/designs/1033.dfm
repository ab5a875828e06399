object lblTitle: TLabel
  Left = 304
  Top = 10
  Width = 152
  Height = 20
  Caption = '补缴出让价款核算'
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
object lblXYTMC: TLabel
  Left = 12
  Top = 52
  Width = 144
  Height = 12
  Caption = '变更后用途'
  Transparent = True
  Hint = 'DesBox'
end
object edXYTMC: TDBEdit
  Left = 162
  Top = 48
  Width = 180
  Height = 20
  DataField = 'XYTMC'
  Color = clInfoBk
  Tag = 103301
  TabOrder = 0
  Hint = 'DesBox'
end
object lblBGMJ: TLabel
  Left = 392
  Top = 52
  Width = 144
  Height = 12
  Caption = '变更面积（平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edBGMJ: TDBEdit
  Left = 542
  Top = 48
  Width = 120
  Height = 20
  DataField = 'BGMJ'
  Color = clInfoBk
  Tag = 103302
  TabOrder = 1
  Hint = 'DesBox'
end
object lblYDJ: TLabel
  Left = 12
  Top = 80
  Width = 144
  Height = 12
  Caption = '原用途地价（元/平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edYDJ: TDBEdit
  Left = 162
  Top = 76
  Width = 120
  Height = 20
  DataField = 'YDJ'
  Tag = 103303
  TabOrder = 2
  Hint = 'DesBox'
end
object lblXDJ: TLabel
  Left = 392
  Top = 80
  Width = 144
  Height = 12
  Caption = '新用途地价（元/平方米）'
  Transparent = True
  Hint = 'DesBox'
end
object edXDJ: TDBEdit
  Left = 542
  Top = 76
  Width = 120
  Height = 20
  DataField = 'XDJ'
  Tag = 103304
  TabOrder = 3
  Hint = 'DesBox'
end
object lblBJJE: TLabel
  Left = 12
  Top = 108
  Width = 144
  Height = 12
  Caption = '应补缴出让价款（元）'
  Transparent = True
  Hint = 'DesBox'
end
object edBJJE: TDBEdit
  Left = 162
  Top = 104
  Width = 140
  Height = 20
  DataField = 'BJJE'
  Color = clInfoBk
  Tag = 103305
  TabOrder = 4
  Hint = 'DesBox'
end
object btnRefresh: TqxDBTextBtn
  Left = 310
  Top = 103
  Width = 75
  Height = 22
  Caption = '重新计算'
  DataField = 'BJJE'
  Tag = 103305
  qxBtnStyle = qxbsRefresh
  TabOrder = 5
  Hint = 'DesBox'
end
object Label1: TLabel
  Left = 12
  Top = 136
  Width = 60
  Height = 12
  Caption = '缴款明细'
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = '黑体'
  Font.Style = [fsBold]
  ParentFont = False
  Transparent = True
  Hint = 'DesBox'
end
object grdJKMX: TDBGrid
  Left = 12
  Top = 154
  Width = 600
  Height = 160
  Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
  TitleFont.Charset = GB2312_CHARSET
  TitleFont.Color = clWindowText
  TitleFont.Height = -12
  TitleFont.Name = '宋体'
  TitleFont.Style = []
  Tag = 103306
  Columns = <
    item
      Expanded = False
      FieldName = 'JKRQ'
      Title.Alignment = taCenter
      Title.Caption = '缴款日期'
      Width = 120
      Visible = True
    end
    item
      Expanded = False
      FieldName = 'JKJE'
      Title.Alignment = taCenter
      Title.Caption = '缴款金额（元）'
      Width = 160
      Visible = True
    end
    item
      Expanded = False
      FieldName = 'PJHM'
      Title.Alignment = taCenter
      Title.Caption = '票据号码'
      Width = 200
      Visible = True
    end>
  TabOrder = 6
  Hint = 'DesBox'
end
object navAppend: TqxDBNavBtn
  Left = 620
  Top = 154
  Width = 60
  Height = 22
  Caption = '增加'
  Tag = 103306
  qxBtnStyle = qxbsAppend
  TabOrder = 7
  Hint = 'DesBox'
end
object navDelete: TqxDBNavBtn
  Left = 620
  Top = 182
  Width = 60
  Height = 22
  Caption = '删除'
  Tag = 103306
  qxBtnStyle = qxbsDelete
  TabOrder = 8
  Hint = 'DesBox'
end
object navClear: TqxDBNavBtn
  Left = 620
  Top = 210
  Width = 60
  Height = 22
  Caption = '清空'
  Tag = 103306
  qxBtnStyle = qxbsClear
  ConfirmDelete = True
  TabOrder = 9
  Hint = 'DesBox'
end
object btnImpdata: TqxDBTextBtn
  Left = 620
  Top = 250
  Width = 60
  Height = 22
  Caption = '导入'
  Tag = 103306
  qxBtnStyle = qxbsImpdata
  TabOrder = 10
  Hint = 'DesBox'
end
object btnExpData: TqxDBTextBtn
  Left = 620
  Top = 278
  Width = 60
  Height = 22
  Caption = '导出'
  Tag = 103306
  qxBtnStyle = qxbsExpData
  TabOrder = 11
  Hint = 'DesBox'
end
object lblYJHJ: TLabel
  Left = 12
  Top = 326
  Width = 144
  Height = 12
  Caption = '已缴合计（元）'
  Transparent = True
  Hint = 'DesBox'
end
object edYJHJ: TDBEdit
  Left = 162
  Top = 322
  Width = 140
  Height = 20
  DataField = 'YJHJ'
  Color = clInfoBk
  Tag = 103310
  TabOrder = 12
  Hint = 'DesBox'
end
