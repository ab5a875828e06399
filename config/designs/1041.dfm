object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 440
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 436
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
    Left = 275
    Top = 10
    Width = 209
    Height = 20
    Caption = #22303#22320#30331#35760#36164#26009#26597#35810#30003#35831#34920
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
  object lblCXR: TLabel
    Left = 12
    Top = 52
    Width = 90
    Height = 12
    Caption = #26597#35810#20154'*'
    Transparent = True
  end
  object edCXR: TDBEdit
    Left = 108
    Top = 48
    Width = 200
    Height = 20
    DataField = 'CXR'
    Tag = 104101
    TabOrder = 0
  end
  object lblZJHM: TLabel
    Left = 12
    Top = 80
    Width = 90
    Height = 12
    Caption = #35777#20214#21495#30721'*'
    Transparent = True
  end
  object edZJHM: TDBEdit
    Left = 108
    Top = 76
    Width = 200
    Height = 20
    DataField = 'ZJHM'
    Tag = 104102
    TabOrder = 1
  end
  object lblCXMD: TLabel
    Left = 12
    Top = 108
    Width = 90
    Height = 12
    Caption = #26597#35810#30446#30340
    Transparent = True
  end
  object cbCXMD: TDBComboBox
    Left = 108
    Top = 104
    Width = 140
    Height = 20
    DataField = 'CXMD'
    ItemHeight = 12
    Tag = 104104
    TabOrder = 2
  end
  object lblCXFS: TLabel
    Left = 12
    Top = 136
    Width = 90
    Height = 12
    Caption = #26597#35810#26041#24335
    Transparent = True
  end
  object cbCXFS: TDBComboBox
    Left = 108
    Top = 132
    Width = 100
    Height = 20
    DataField = 'CXFS'
    ItemHeight = 12
    Tag = 104107
    TabOrder = 3
  end
  object lblFYS: TLabel
    Left = 12
    Top = 164
    Width = 90
    Height = 12
    Caption = #22797#21046#39029#25968
    Transparent = True
  end
  object edFYS: TDBEdit
    Left = 108
    Top = 160
    Width = 60
    Height = 20
    DataField = 'FYS'
    Tag = 104108
    TabOrder = 4
  end
  object lblSQSJ: TLabel
    Left = 12
    Top = 192
    Width = 90
    Height = 12
    Caption = #30003#35831#26102#38388
    Transparent = True
  end
  object edSQSJ: TDBEdit
    Left = 108
    Top = 188
    Width = 140
    Height = 20
    DataField = 'SQSJ'
    Color = clInfoBk
    Tag = 104106
    TabOrder = 5
  end
  object Label1: TLabel
    Left = 420
    Top = 48
    Width = 90
    Height = 12
    Caption = #36523#20221#35777#20214#29031#29255
    Transparent = True
  end
  object imgZJZP: TDBImage
    Left = 520
    Top = 48
    Width = 228
    Height = 140
    DataField = 'ZJZP'
    Stretch = True
    Tag = 104103
    TabOrder = 6
  end
  object Label2: TLabel
    Left = 12
    Top = 220
    Width = 60
    Height = 12
    Caption = #26597#35810#20869#23481
    Transparent = True
  end
  object mmCXNR: TDBMemo
    Left = 108
    Top = 218
    Width = 640
    Height = 70
    DataField = 'CXNR'
    ScrollBars = ssVertical
    Tag = 104105
    TabOrder = 7
  end
  object mmNotice: TMemo
    Left = 12
    Top = 298
    Width = 736
    Height = 100
    TabStop = False
    Color = clBtnFace
    ReadOnly = True
    Lines.Strings = (
      #26597#35810#39035#30693#65306
      #19968#12289#26597#35810#20154#24212#24403#20986#31034#26412#20154#26377#25928#36523#20221#35777#20214#65307
      #20108#12289#22996#25176#26597#35810#30340#65292#24212#24403#25552#20132#25480#26435#22996#25176#20070#21450#21463#25176#20154#36523#20221#35777#20214#65307
      #19977#12289#26597#35810#25152#24471#36164#26009#19981#24471#29992#20110#26597#35810#30446#30340#20197#22806#30340#20854#20182#29992#36884#12290)
    TabOrder = 8
  end
  object StatusBar1: TStatusBar
    Left = 0
    Top = 421
    Width = 760
    Height = 19
    Align = alBottom
    Panels = <>
    SimplePanel = True
    SimpleText = #24102'*'#21495#30340#20026#24517#22635#39033
    TabOrder = 9
  end
end
