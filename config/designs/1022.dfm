object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 520
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 516
  AutoScroll = False
  BorderStyle = bsNone
  Color = 16775416
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = #23435#20307
  Font.Style = []
  ParentColor = False
  ParentFont = False
  TabOrder = 0
  object lblTitle: TLabel
    Left = 323
    Top = 10
    Width = 114
    Height = 20
    Caption = #25269#25276#22303#22320#28165#21333
    Font.Charset = GB2312_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = #40657#20307
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object Bevel1: TBevel
    Left = 12
    Top = 38
    Width = 736
    Height = 2
    Shape = bsTopLine
  end
  object lblDYWLX: TLabel
    Left = 12
    Top = 52
    Width = 90
    Height = 12
    Caption = #25269#25276#29289#31867#22411
    Transparent = True
  end
  object cbDYWLX: TDBComboBox
    Left = 108
    Top = 48
    Width = 200
    Height = 20
    DataField = 'DYWLX'
    ItemHeight = 12
    Tag = 102201
    TabOrder = 0
  end
  object grdDYQD: TDBGrid
    Left = 12
    Top = 76
    Width = 736
    Height = 200
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    TitleFont.Charset = GB2312_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -12
    TitleFont.Name = #23435#20307
    TitleFont.Style = []
    Tag = 102202
    Columns = <
      item
        Expanded = False
        FieldName = 'ZDDM'
        Title.Alignment = taCenter
        Title.Caption = #23447#22320#20195#30721
        Width = 150
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'ZL'
        ReadOnly = True
        Title.Alignment = taCenter
        Title.Caption = #22352#33853
        Width = 200
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'MJ'
        Title.Alignment = taCenter
        Title.Caption = #38754#31215#65288#24179#26041#31859#65289
        Width = 90
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'PGDJ'
        Title.Alignment = taCenter
        Title.Caption = #35780#20272#21333#20215#65288#20803'/'#24179#26041#31859#65289
        Width = 110
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'PGJZ'
        Title.Alignment = taCenter
        Title.Caption = #35780#20272#20215#20540#65288#20803#65289
        Width = 120
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'DMC'
        ReadOnly = True
        Title.Alignment = taCenter
        Title.Caption = #23447#22320#20195#30721#20018
        Width = 160
        Visible = True
      end>
    TabOrder = 1
  end
  object navAppend: TqxDBNavBtn
    Left = 12
    Top = 282
    Width = 60
    Height = 22
    Caption = #22686#21152
    Tag = 102202
    qxBtnStyle = qxbsAppend
    TabOrder = 2
  end
  object navDelete: TqxDBNavBtn
    Left = 76
    Top = 282
    Width = 60
    Height = 22
    Caption = #21024#38500
    Tag = 102202
    qxBtnStyle = qxbsDelete
    TabOrder = 3
  end
  object navClear: TqxDBNavBtn
    Left = 140
    Top = 282
    Width = 60
    Height = 22
    Caption = #28165#31354
    Tag = 102202
    qxBtnStyle = qxbsClear
    TabOrder = 4
  end
  object btnImpdata: TqxDBTextBtn
    Left = 440
    Top = 282
    Width = 72
    Height = 22
    Caption = #23548#20837
    Tag = 102202
    qxBtnStyle = qxbsImpdata
    TabOrder = 5
  end
  object btnExpData: TqxDBTextBtn
    Left = 520
    Top = 282
    Width = 72
    Height = 22
    Caption = #23548#20986
    Tag = 102202
    qxBtnStyle = qxbsExpData
    TabOrder = 6
  end
  object btnCustomEx: TqxDBTextBtn
    Left = 600
    Top = 282
    Width = 72
    Height = 22
    Caption = #26174#31034#21015
    Tag = 102202
    qxBtnStyle = qxbsCustomEx
    ProcName = 'setdisplayfield'
    TabOrder = 7
  end
  object gbHZ: TGroupBox
    Left = 12
    Top = 312
    Width = 736
    Height = 136
    Caption = #27719#24635
    TabOrder = 8
    object lblZDS: TLabel
      Left = 12
      Top = 24
      Width = 124
      Height = 12
      Caption = #23447#22320#25968
      Transparent = True
    end
    object edZDS: TDBEdit
      Left = 142
      Top = 20
      Width = 80
      Height = 20
      DataField = 'ZDS'
      Color = clInfoBk
      Tag = 102209
      TabOrder = 0
    end
    object lblMJHJ: TLabel
      Left = 380
      Top = 24
      Width = 124
      Height = 12
      Caption = #38754#31215#21512#35745#65288#24179#26041#31859#65289
      Transparent = True
    end
    object edMJHJ: TDBEdit
      Left = 510
      Top = 20
      Width = 140
      Height = 20
      DataField = 'MJHJ'
      Color = clInfoBk
      Tag = 102210
      TabOrder = 1
    end
    object lblPGZZ: TLabel
      Left = 12
      Top = 52
      Width = 124
      Height = 12
      Caption = #35780#20272#24635#20540#65288#20803#65289
      Transparent = True
    end
    object edPGZZ: TDBEdit
      Left = 142
      Top = 48
      Width = 140
      Height = 20
      DataField = 'PGZZ'
      Color = clInfoBk
      Tag = 102211
      TabOrder = 2
    end
    object lblPJDJ: TLabel
      Left = 380
      Top = 52
      Width = 124
      Height = 12
      Caption = #24179#22343#21333#20215#65288#20803'/'#24179#26041#31859#65289
      Transparent = True
    end
    object edPJDJ: TDBEdit
      Left = 510
      Top = 48
      Width = 140
      Height = 20
      DataField = 'PJDJ'
      Color = clInfoBk
      Tag = 102212
      TabOrder = 3
    end
    object lblZGDJ: TLabel
      Left = 12
      Top = 80
      Width = 124
      Height = 12
      Caption = #26368#39640#21333#20215#65288#20803'/'#24179#26041#31859#65289
      Transparent = True
    end
    object edZGDJ: TDBEdit
      Left = 142
      Top = 76
      Width = 140
      Height = 20
      DataField = 'ZGDJ'
      Color = clInfoBk
      Tag = 102213
      TabOrder = 4
    end
    object lblZDDJ: TLabel
      Left = 380
      Top = 80
      Width = 124
      Height = 12
      Caption = #26368#20302#21333#20215#65288#20803'/'#24179#26041#31859#65289
      Transparent = True
    end
    object edZDDJ: TDBEdit
      Left = 510
      Top = 76
      Width = 140
      Height = 20
      DataField = 'ZDDJ'
      Color = clInfoBk
      Tag = 102214
      TabOrder = 5
    end
    object lblZDDMHZ: TLabel
      Left = 12
      Top = 108
      Width = 124
      Height = 12
      Caption = #23447#22320#20195#30721#27719#24635
      Transparent = True
    end
    object edZDDMHZ: TDBEdit
      Left = 142
      Top = 104
      Width = 580
      Height = 20
      DataField = 'ZDDMHZ'
      Color = clInfoBk
      Tag = 102215
      TabOrder = 6
    end
  end
  object lblPGJG: TLabel
    Left = 12
    Top = 462
    Width = 90
    Height = 12
    Caption = #35780#20272#26426#26500
    Transparent = True
  end
  object edPGJG: TDBEdit
    Left = 108
    Top = 458
    Width = 260
    Height = 20
    DataField = 'PGJG'
    Tag = 102216
    TabOrder = 9
  end
  object lblPGJZR: TLabel
    Left = 392
    Top = 462
    Width = 104
    Height = 12
    Caption = #35780#20272#22522#20934#26085
    Transparent = True
  end
  object edPGJZR: TDBEdit
    Left = 502
    Top = 458
    Width = 120
    Height = 20
    DataField = 'PGJZR'
    Tag = 102217
    TabOrder = 10
  end
end
