object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 640
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 636
  AutoScroll = False
  BorderStyle = bsNone
  Color = 15793151
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = #23435#20307
  Font.Style = []
  ParentColor = False
  ParentFont = False
  TabOrder = 0
  object lblTitle: TLabel
    Left = 313
    Top = 10
    Width = 133
    Height = 20
    Caption = #22303#22320#30331#35760#30003#35831#20070
    Font.Charset = GB2312_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = #40657#20307
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object imgLogo: TImage
    Left = 244
    Top = 12
    Width = 16
    Height = 16
    Picture.Data = {
      07544269746D617036030000424D360300000000000036000000280000001000
      000010000000010018000000000000030000130B0000130B0000000000000000
      00002020C82020C82020C82020C82020C82020C82020C82020C82020C82020C8
      2020C82020C82020C82020C82020C82020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C8FFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF20
      20C82020C8FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF
      FFFFFFFFFFFFFFFFFFFFFFFFFFFFFF2020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C82828D22828D22828D22828
      D22828D22828D2FFFFFFFFFFFF2828D22828D22828D22828D22828D22828D220
      20C82020C82828D22828D22828D22828D22828D22828D2FFFFFFFFFFFF2828D2
      2828D22828D22828D22828D22828D22020C82020C82020C82020C82020C82020
      C82020C82020C82020C82020C82020C82020C82020C82020C82020C82020C820
      20C8}
    Transparent = True
  end
  object Bevel1: TBevel
    Left = 12
    Top = 38
    Width = 736
    Height = 2
    Shape = bsTopLine
  end
  object gbSQR: TGroupBox
    Left = 12
    Top = 46
    Width = 736
    Height = 80
    Caption = #30003#35831#20154
    TabOrder = 0
    object lblSQRMC: TLabel
      Left = 12
      Top = 24
      Width = 90
      Height = 12
      Caption = #30003#35831#20154#21517#31216'*'
      Transparent = True
    end
    object edSQRMC: TDBEdit
      Left = 108
      Top = 20
      Width = 240
      Height = 20
      DataField = 'SQRMC'
      Tag = 101101
      TabOrder = 0
    end
    object lblSQRZJZL: TLabel
      Left = 380
      Top = 24
      Width = 90
      Height = 12
      Caption = #35777#20214#31181#31867
      Transparent = True
    end
    object cbSQRZJZL: TDBComboBox
      Left = 476
      Top = 20
      Width = 240
      Height = 20
      DataField = 'SQRZJZL'
      ItemHeight = 12
      Tag = 101102
      TabOrder = 1
    end
    object lblSQRZJHM: TLabel
      Left = 12
      Top = 52
      Width = 90
      Height = 12
      Caption = #35777#20214#21495#30721'*'
      Transparent = True
    end
    object edSQRZJHM: TDBEdit
      Left = 108
      Top = 48
      Width = 240
      Height = 20
      DataField = 'SQRZJHM'
      Tag = 101103
      TabOrder = 2
    end
    object lblLXDH: TLabel
      Left = 380
      Top = 52
      Width = 90
      Height = 12
      Caption = #32852#31995#30005#35805
      Transparent = True
    end
    object edLXDH: TDBEdit
      Left = 476
      Top = 48
      Width = 240
      Height = 20
      DataField = 'LXDH'
      Tag = 101104
      TabOrder = 3
    end
  end
  object gbZL: TGroupBox
    Left = 12
    Top = 132
    Width = 736
    Height = 80
    Caption = #22303#22320#22352#33853
    TabOrder = 1
    object lblQX: TLabel
      Left = 12
      Top = 24
      Width = 90
      Height = 12
      Caption = #22352#33853#21306#21439'*'
      Transparent = True
    end
    object lkQX: TDBLookupComboBox
      Left = 108
      Top = 20
      Width = 240
      Height = 20
      DataField = 'QX'
      Tag = 101105
      TabOrder = 0
    end
    object lblXZ: TLabel
      Left = 380
      Top = 24
      Width = 90
      Height = 12
      Caption = #20065#38215#65288#34903#36947#65289
      Transparent = True
    end
    object lkXZ: TDBLookupComboBox
      Left = 476
      Top = 20
      Width = 240
      Height = 20
      DataField = 'XZ'
      Tag = 101106
      TabOrder = 1
    end
    object lblZL: TLabel
      Left = 12
      Top = 52
      Width = 90
      Height = 12
      Caption = #22303#22320#22352#33853'*'
      Transparent = True
    end
    object edZL: TDBEdit
      Left = 108
      Top = 48
      Width = 240
      Height = 20
      DataField = 'ZL'
      Tag = 101108
      TabOrder = 2
    end
    object lblDJJG: TLabel
      Left = 380
      Top = 52
      Width = 90
      Height = 12
      Caption = #21463#29702#30331#35760#26426#26500
      Transparent = True
    end
    object edDJJG: TDBEdit
      Left = 476
      Top = 48
      Width = 240
      Height = 20
      DataField = 'DJJG'
      Tag = 101107
      TabOrder = 3
    end
  end
  object lblSQRQ: TLabel
    Left = 12
    Top = 226
    Width = 90
    Height = 12
    Caption = #30003#35831#26085#26399
    Transparent = True
  end
  object edSQRQ: TDBEdit
    Left = 108
    Top = 222
    Width = 120
    Height = 20
    DataField = 'SQRQ'
    Color = clInfoBk
    Tag = 101109
    TabOrder = 2
  end
  object btnRefresh: TqxDBTextBtn
    Left = 232
    Top = 221
    Width = 75
    Height = 22
    Caption = #24403#21069#26085#26399
    DataField = 'SQRQ'
    Tag = 101109
    qxBtnStyle = qxbsRefresh
    TabOrder = 3
  end
  object lblSLBH: TLabel
    Left = 392
    Top = 226
    Width = 90
    Height = 12
    Caption = #21463#29702#32534#21495
    Transparent = True
  end
  object edSLBH: TDBEdit
    Left = 488
    Top = 222
    Width = 240
    Height = 20
    DataField = 'SLBH'
    Tag = 101118
    TabOrder = 4
  end
  object Label1: TLabel
    Left = 12
    Top = 252
    Width = 120
    Height = 12
    Caption = #30003#35831#30331#35760#20107#39033#35828#26126
    Transparent = True
  end
  object mmSQSX: TDBMemo
    Left = 108
    Top = 250
    Width = 640
    Height = 54
    DataField = 'SQSX'
    ScrollBars = ssVertical
    Tag = 101110
    TabOrder = 5
  end
  object ckYTJCRHT: TDBCheckBox
    Left = 108
    Top = 312
    Width = 120
    Height = 17
    Caption = #24050#25552#20132#20986#35753#21512#21516
    DataField = 'YTJCRHT'
    ValueChecked = '1'
    ValueUnchecked = '0'
    Tag = 101116
    TabOrder = 6
  end
  object ckYTJSFZM: TDBCheckBox
    Left = 392
    Top = 312
    Width = 120
    Height = 17
    Caption = #24050#25552#20132#36523#20221#35777#26126
    DataField = 'YTJSFZM'
    ValueChecked = '1'
    ValueUnchecked = '0'
    Tag = 101117
    TabOrder = 8
  end
  object btnCRHT: TqxDBTextBtn
    Left = 232
    Top = 309
    Width = 100
    Height = 22
    Caption = #20986#35753#21512#21516#25195#25551#20214
    DataField = 'YTJCRHT'
    Tag = 101116
    qxBtnStyle = qxbsImpDocRel
    AppInfo = '10103;'#22269#26377#24314#35774#29992#22320#20351#29992#26435#20986#35753#21512#21516
    TabOrder = 7
  end
  object btnSFZM: TqxDBTextBtn
    Left = 516
    Top = 309
    Width = 100
    Height = 22
    Caption = #36523#20221#35777#26126#25195#25551#20214
    DataField = 'YTJSFZM'
    Tag = 101117
    qxBtnStyle = qxbsImpDocRel
    AppInfo = '10102;'#30003#35831#20154#36523#20221#35777#26126
    TabOrder = 9
  end
  object Label2: TLabel
    Left = 12
    Top = 340
    Width = 60
    Height = 12
    Caption = #25910#20214#28165#21333
    Font.Charset = GB2312_CHARSET
    Font.Color = clWindowText
    Font.Height = -12
    Font.Name = #40657#20307
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object grdSJQD: TDBGrid
    Left = 12
    Top = 358
    Width = 736
    Height = 170
    Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
    TitleFont.Charset = GB2312_CHARSET
    TitleFont.Color = clWindowText
    TitleFont.Height = -12
    TitleFont.Name = #23435#20307
    TitleFont.Style = []
    Tag = 101111
    Columns = <
      item
        Expanded = False
        FieldName = 'CLMC'
        Title.Alignment = taCenter
        Title.Caption = #26448#26009#21517#31216
        Width = 300
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'FS'
        Title.Alignment = taCenter
        Title.Caption = #20221#25968
        Width = 60
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'CLLX'
        Title.Alignment = taCenter
        Title.Caption = #21407#20214'/'#22797#21360#20214
        Width = 120
        Visible = True
      end
      item
        Expanded = False
        FieldName = 'YS'
        Title.Alignment = taCenter
        Title.Caption = #39029#25968
        Width = 60
        Visible = True
      end>
    TabOrder = 10
  end
  object navAppend: TqxDBNavBtn
    Left = 12
    Top = 534
    Width = 60
    Height = 22
    Caption = #22686#21152
    Tag = 101111
    qxBtnStyle = qxbsAppend
    TabOrder = 11
  end
  object navDelete: TqxDBNavBtn
    Left = 76
    Top = 534
    Width = 60
    Height = 22
    Caption = #21024#38500
    Tag = 101111
    qxBtnStyle = qxbsDelete
    TabOrder = 12
  end
  object navQuery: TqxDBNavBtn
    Left = 140
    Top = 534
    Width = 60
    Height = 22
    Caption = #26597#25214
    Tag = 101111
    qxBtnStyle = qxbsQuery
    TabOrder = 13
  end
  object btnImpdata: TqxDBTextBtn
    Left = 596
    Top = 534
    Width = 72
    Height = 22
    Caption = #23548#20837
    Tag = 101111
    qxBtnStyle = qxbsImpdata
    TabOrder = 14
  end
  object btnExpData: TqxDBTextBtn
    Left = 676
    Top = 534
    Width = 72
    Height = 22
    Caption = #23548#20986
    Tag = 101111
    qxBtnStyle = qxbsExpData
    TabOrder = 15
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 617
    Width = 760
    Height = 19
    Align = alBottom
    Panels = <>
    SimplePanel = True
    SimpleText = #24102'*'#21495#30340#20026#24517#22635#39033#65307#25910#20214#28165#21333#20013#30340#26448#26009#21517#31216#20445#23384#21518#21516#27493#21040#35201#20214#21015#34920#12290
    TabOrder = 16
  end
end
