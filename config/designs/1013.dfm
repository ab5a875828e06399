object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 620
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 616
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
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 760
    Height = 150
    Align = alTop
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 0
    object lblTitle: TLabel
      Left = 323
      Top = 10
      Width = 114
      Height = 20
      Caption = #30028#22336#28857#25104#26524#34920
      Font.Charset = GB2312_CHARSET
      Font.Color = clWindowText
      Font.Height = -19
      Font.Name = #40657#20307
      Font.Style = [fsBold]
      ParentFont = False
      Transparent = True
    end
    object lblZDDM: TLabel
      Left = 12
      Top = 44
      Width = 90
      Height = 12
      Caption = #23447#22320#20195#30721
      Transparent = True
    end
    object edZDDM: TDBEdit
      Left = 108
      Top = 40
      Width = 200
      Height = 20
      DataField = 'ZDDM'
      Color = clInfoBk
      Tag = 101301
      TabOrder = 0
    end
    object lblZBX: TLabel
      Left = 392
      Top = 44
      Width = 90
      Height = 12
      Caption = #22352#26631#31995
      Transparent = True
    end
    object cbZBX: TDBComboBox
      Left = 488
      Top = 40
      Width = 200
      Height = 20
      DataField = 'ZBX'
      ItemHeight = 12
      Tag = 101302
      TabOrder = 1
    end
    object lblTYDH: TLabel
      Left = 12
      Top = 72
      Width = 90
      Height = 12
      Caption = #25237#24433#24102#21495
      Transparent = True
    end
    object edTYDH: TDBEdit
      Left = 108
      Top = 68
      Width = 60
      Height = 20
      DataField = 'TYDH'
      Tag = 101303
      TabOrder = 2
    end
    object lblKZDX: TLabel
      Left = 392
      Top = 72
      Width = 90
      Height = 12
      Caption = #25511#21046#28857'X'
      Transparent = True
    end
    object edKZDX: TDBEdit
      Left = 488
      Top = 68
      Width = 120
      Height = 20
      DataField = 'KZDX'
      Tag = 101304
      TabOrder = 3
    end
    object lblKZDY: TLabel
      Left = 392
      Top = 100
      Width = 90
      Height = 12
      Caption = #25511#21046#28857'Y'
      Transparent = True
    end
    object edKZDY: TDBEdit
      Left = 488
      Top = 96
      Width = 120
      Height = 20
      DataField = 'KZDY'
      Tag = 101305
      TabOrder = 4
    end
    object edtUnit: TEdit
      Left = 108
      Top = 96
      Width = 200
      Height = 20
      TabStop = False
      Color = clBtnFace
      ReadOnly = True
      Text = #22352#26631#21333#20301#65306#31859#65292#20445#30041#19977#20301#23567#25968
      TabOrder = 5
    end
    object lblJZDS: TLabel
      Left = 12
      Top = 128
      Width = 90
      Height = 12
      Caption = #30028#22336#28857#25968
      Transparent = True
    end
    object edJZDS: TDBEdit
      Left = 108
      Top = 124
      Width = 60
      Height = 20
      DataField = 'JZDS'
      Color = clInfoBk
      Tag = 101317
      TabOrder = 6
    end
    object lblXMAX: TLabel
      Left = 200
      Top = 128
      Width = 78
      Height = 12
      Caption = 'X'#22352#26631#26368#22823#20540
      Transparent = True
    end
    object edXMAX: TDBEdit
      Left = 284
      Top = 124
      Width = 110
      Height = 20
      DataField = 'XMAX'
      Color = clInfoBk
      Tag = 101318
      TabOrder = 7
    end
    object lblXMIN: TLabel
      Left = 400
      Top = 128
      Width = 78
      Height = 12
      Caption = 'X'#22352#26631#26368#23567#20540
      Transparent = True
    end
    object edXMIN: TDBEdit
      Left = 484
      Top = 124
      Width = 110
      Height = 20
      DataField = 'XMIN'
      Color = clInfoBk
      Tag = 101319
      TabOrder = 8
    end
    object btnCheckCoord: TqxButton
      Left = 620
      Top = 66
      Width = 100
      Height = 25
      Caption = #22352#26631#26816#26597
      ClickStyle = qxCheckCoord
      TabOrder = 9
    end
    object btnPreviewLand: TqxButton
      Left = 620
      Top = 96
      Width = 100
      Height = 25
      Caption = #22270#24418#39044#35272
      ClickStyle = qxPreviewLand
      TabOrder = 10
    end
  end
  object Splitter1: TSplitter
    Left = 0
    Top = 150
    Width = 760
    Height = 3
    Cursor = crVSplit
    Align = alTop
  end
  object Panel2: TPanel
    Left = 0
    Top = 153
    Width = 760
    Height = 467
    Align = alClient
    BevelOuter = bvNone
    Caption = ''
    TabOrder = 1
    object grdJZDB: TDBGrid
      Left = 8
      Top = 8
      Width = 470
      Height = 380
      Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
      TitleFont.Charset = GB2312_CHARSET
      TitleFont.Color = clWindowText
      TitleFont.Height = -12
      TitleFont.Name = #23435#20307
      TitleFont.Style = []
      Tag = 101306
      Columns = <
        item
          Expanded = False
          FieldName = 'XH'
          Title.Alignment = taCenter
          Title.Caption = #24207#21495
          Width = 36
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'JZDH'
          Title.Alignment = taCenter
          Title.Caption = #30028#22336#28857#21495
          Width = 60
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'XZB'
          Title.Alignment = taCenter
          Title.Caption = 'X'#22352#26631
          Width = 100
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'YZB'
          Title.Alignment = taCenter
          Title.Caption = 'Y'#22352#26631
          Width = 100
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'QJSBZ'
          Title.Alignment = taCenter
          Title.Caption = #22280#32467#26463#26631#24535
          Width = 70
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'JBLX'
          ReadOnly = True
          Title.Alignment = taCenter
          Title.Caption = #30028#26631#31867#22411
          Width = 90
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'JZXLB'
          ReadOnly = True
          Title.Alignment = taCenter
          Title.Caption = #30028#22336#32447#31867#21035
          Width = 90
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'JZXWZ'
          ReadOnly = True
          Title.Alignment = taCenter
          Title.Caption = #30028#22336#32447#20301#32622
          Width = 90
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'JZJJ'
          ReadOnly = True
          Title.Alignment = taCenter
          Title.Caption = #30028#22336#38388#36317#65288#31859#65289
          Width = 90
          Visible = True
        end
        item
          Expanded = False
          FieldName = 'SM'
          ReadOnly = True
          Title.Alignment = taCenter
          Title.Caption = #35828#26126
          Width = 90
          Visible = True
        end>
      TabOrder = 0
    end
    object DBNavigator1: TDBNavigator
      Left = 8
      Top = 394
      Width = 200
      Height = 22
      VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel]
      Flat = True
      Tag = 101306
      TabOrder = 1
    end
    object btnImpdata: TqxDBTextBtn
      Left = 218
      Top = 394
      Width = 75
      Height = 22
      Caption = #23548#20837#22352#26631
      Tag = 101306
      qxBtnStyle = qxbsImpdata
      TabOrder = 2
    end
    object btnExpData: TqxDBTextBtn
      Left = 298
      Top = 394
      Width = 75
      Height = 22
      Caption = #23548#20986#22352#26631
      Tag = 101306
      qxBtnStyle = qxbsExpData
      TabOrder = 3
    end
    object btnCustomEx: TqxDBTextBtn
      Left = 378
      Top = 394
      Width = 100
      Height = 22
      Caption = #26174#31034#21015
      Tag = 101306
      qxBtnStyle = qxbsCustomEx
      ProcName = 'setdisplayfield'
      TabOrder = 4
    end
    object Label1: TLabel
      Left = 490
      Top = 8
      Width = 80
      Height = 12
      Caption = #23447#22320#22270#39044#35272
      Transparent = True
    end
    object gisLand: TQXGISControl
      Left = 490
      Top = 24
      Width = 260
      Height = 220
      TabOrder = 5
    end
    object Label2: TLabel
      Left = 490
      Top = 252
      Width = 150
      Height = 12
      Caption = #23447#22320#22270#25991#20214#65288#21452#20987#25171#24320#65289
      Transparent = True
    end
    object oleZDT: TOleContainer
      Left = 490
      Top = 268
      Width = 260
      Height = 120
      AllowInPlace = False
      AutoActivate = aaManual
      AutoVerbMenu = False
      Caption = ''
      Color = clWindow
      Tag = 101320
      TabOrder = 6
    end
  end
end
