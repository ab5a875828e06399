object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 470
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 466
  AutoScroll = False
  BorderStyle = bsNone
  Color = 16777215
  Font.Charset = GB2312_CHARSET
  Font.Color = clWindowText
  Font.Height = -12
  Font.Name = #23435#20307
  Font.Style = []
  ParentColor = False
  ParentFont = False
  TabOrder = 0
  object lblTitle: TLabel
    Left = 342
    Top = 10
    Width = 76
    Height = 20
    Caption = #25269#25276#26435#20154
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
  object cgDYQR: TDBCtrlGrid
    Left = 12
    Top = 46
    Width = 736
    Height = 372
    ColCount = 1
    PanelHeight = 124
    PanelWidth = 719
    RowCount = 3
    Tag = 1
    TabOrder = 0
    object lblSW: TLabel
      Left = 8
      Top = 12
      Width = 54
      Height = 12
      Caption = #39034#20301'*'
      Transparent = True
    end
    object edSW: TDBEdit
      Left = 68
      Top = 8
      Width = 40
      Height = 20
      DataField = 'SW'
      Tag = 102301
      TabOrder = 0
    end
    object lblDYQRMC: TLabel
      Left = 130
      Top = 12
      Width = 84
      Height = 12
      Caption = #25269#25276#26435#20154#21517#31216'*'
      Transparent = True
    end
    object edDYQRMC: TDBEdit
      Left = 220
      Top = 8
      Width = 220
      Height = 20
      DataField = 'DYQRMC'
      Tag = 102302
      TabOrder = 1
    end
    object lblDYQRLX: TLabel
      Left = 460
      Top = 12
      Width = 84
      Height = 12
      Caption = #25269#25276#26435#20154#31867#22411
      Transparent = True
    end
    object cbDYQRLX: TDBComboBox
      Left = 550
      Top = 8
      Width = 140
      Height = 20
      DataField = 'DYQRLX'
      ItemHeight = 12
      Tag = 102303
      TabOrder = 2
    end
    object lblTYXYDM: TLabel
      Left = 8
      Top = 40
      Width = 104
      Height = 12
      Caption = #32479#19968#31038#20250#20449#29992#20195#30721
      Transparent = True
    end
    object edTYXYDM: TDBEdit
      Left = 118
      Top = 36
      Width = 160
      Height = 20
      DataField = 'TYXYDM'
      Tag = 102304
      TabOrder = 3
    end
    object lblFZR: TLabel
      Left = 300
      Top = 40
      Width = 124
      Height = 12
      Caption = #27861#23450#20195#34920#20154#65288#36127#36131#20154#65289
      Transparent = True
    end
    object edFZR: TDBEdit
      Left = 430
      Top = 36
      Width = 120
      Height = 20
      DataField = 'FZR'
      Tag = 102305
      TabOrder = 4
    end
    object lblDZ: TLabel
      Left = 8
      Top = 68
      Width = 54
      Height = 12
      Caption = #22320#22336
      Transparent = True
    end
    object edDZ: TDBEdit
      Left = 68
      Top = 64
      Width = 600
      Height = 20
      DataField = 'DZ'
      Tag = 102306
      TabOrder = 5
    end
    object lblZQSE: TLabel
      Left = 8
      Top = 96
      Width = 144
      Height = 12
      Caption = #34987#25285#20445#20538#26435#25968#39069#65288#19975#20803#65289
      Transparent = True
    end
    object edZQSE: TDBEdit
      Left = 158
      Top = 92
      Width = 120
      Height = 20
      DataField = 'ZQSE'
      Tag = 102307
      TabOrder = 6
    end
    object lblZWQXQ: TLabel
      Left = 300
      Top = 96
      Width = 94
      Height = 12
      Caption = #20538#21153#23653#34892#26399#38480#36215
      Transparent = True
    end
    object edZWQXQ: TDBEdit
      Left = 400
      Top = 92
      Width = 100
      Height = 20
      DataField = 'ZWQX_Q'
      Tag = 102308
      TabOrder = 7
    end
    object lblZWQXZ: TLabel
      Left = 520
      Top = 96
      Width = 94
      Height = 12
      Caption = #20538#21153#23653#34892#26399#38480#27490
      Transparent = True
    end
    object edZWQXZ: TDBEdit
      Left = 620
      Top = 92
      Width = 90
      Height = 20
      DataField = 'ZWQX_Z'
      Tag = 102309
      TabOrder = 8
    end
  end
  object DBNavigator1: TDBNavigator
    Left = 12
    Top = 426
    Width = 200
    Height = 22
    VisibleButtons = [nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost, nbCancel]
    Flat = True
    Tag = 1
    TabOrder = 1
  end
  object navQuery: TqxDBNavBtn
    Left = 220
    Top = 426
    Width = 60
    Height = 22
    Caption = #26597#25214
    Tag = 1
    qxBtnStyle = qxbsQuery
    TabOrder = 2
  end
end
