object ScrollBox1: TScrollBox
  Left = 0
  Top = 0
  Width = 760
  Height = 460
  HorzScrollBar.Range = 756
  VertScrollBar.Range = 456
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
    Left = 323
    Top = 10
    Width = 114
    Height = 20
    Caption = #21464#26356#23447#22320#24773#20917
    Font.Charset = GB2312_CHARSET
    Font.Color = clWindowText
    Font.Height = -19
    Font.Name = #40657#20307
    Font.Style = [fsBold]
    ParentFont = False
    Transparent = True
  end
  object pcBG: TPageControl
    Left = 12
    Top = 40
    Width = 736
    Height = 400
    ActivePage = tsBQ
    TabOrder = 0
    object tsBQ: TTabSheet
      Caption = #21464#26356#21069
      object lblZDDM: TLabel
        Left = 12
        Top = 16
        Width = 90
        Height = 12
        Caption = #23447#22320#20195#30721'*'
        Transparent = True
      end
      object edZDDM: TDBEdit
        Left = 108
        Top = 12
        Width = 200
        Height = 20
        DataField = 'ZDDM'
        Tag = 103201
        TabOrder = 0
      end
      object lblZL: TLabel
        Left = 12
        Top = 44
        Width = 90
        Height = 12
        Caption = #22352#33853
        Transparent = True
      end
      object edZL: TDBEdit
        Left = 108
        Top = 40
        Width = 560
        Height = 20
        DataField = 'ZL'
        Tag = 103202
        TabOrder = 1
      end
      object lblZDMJ: TLabel
        Left = 12
        Top = 72
        Width = 124
        Height = 12
        Caption = #23447#22320#38754#31215#65288#24179#26041#31859#65289
        Transparent = True
      end
      object edZDMJ: TDBEdit
        Left = 142
        Top = 68
        Width = 120
        Height = 20
        DataField = 'ZDMJ'
        Tag = 103203
        TabOrder = 2
      end
      object lblYYT: TLabel
        Left = 12
        Top = 100
        Width = 124
        Height = 12
        Caption = #21407#22303#22320#29992#36884
        Transparent = True
      end
      object lkYYT: TDBLookupComboBox
        Left = 142
        Top = 96
        Width = 180
        Height = 20
        DataField = 'YYT'
        Tag = 103204
        TabOrder = 3
      end
      object lblYZZRQ: TLabel
        Left = 12
        Top = 128
        Width = 124
        Height = 12
        Caption = #21407#20351#29992#26399#38480#27490
        Transparent = True
      end
      object edYZZRQ: TDBEdit
        Left = 142
        Top = 124
        Width = 120
        Height = 20
        DataField = 'YZZRQ'
        Tag = 103206
        TabOrder = 4
      end
    end
    object tsBH: TTabSheet
      Caption = #21464#26356#21518
      object lblXYT: TLabel
        Left = 12
        Top = 16
        Width = 124
        Height = 12
        Caption = #21464#26356#21518#22303#22320#29992#36884'*'
        Transparent = True
      end
      object lkXYT: TDBLookupComboBox
        Left = 142
        Top = 12
        Width = 180
        Height = 20
        DataField = 'XYT'
        Tag = 103205
        TabOrder = 0
      end
      object lblXZZRQ: TLabel
        Left = 12
        Top = 44
        Width = 124
        Height = 12
        Caption = #21464#26356#21518#20351#29992#26399#38480#27490
        Transparent = True
      end
      object edXZZRQ: TDBEdit
        Left = 142
        Top = 40
        Width = 120
        Height = 20
        DataField = 'XZZRQ'
        Tag = 103207
        TabOrder = 1
      end
      object Label1: TLabel
        Left = 12
        Top = 72
        Width = 60
        Height = 12
        Caption = #20998#31867#38754#31215
        Font.Charset = GB2312_CHARSET
        Font.Color = clWindowText
        Font.Height = -12
        Font.Name = #40657#20307
        Font.Style = [fsBold]
        ParentFont = False
        Transparent = True
      end
      object grdFLMJ: TDBGrid
        Left = 12
        Top = 90
        Width = 500
        Height = 200
        Options = [dgEditing, dgTitles, dgIndicator, dgColumnResize, dgColLines, dgRowLines, dgTabs, dgConfirmDelete, dgCancelOnExit]
        TitleFont.Charset = GB2312_CHARSET
        TitleFont.Color = clWindowText
        TitleFont.Height = -12
        TitleFont.Name = #23435#20307
        TitleFont.Style = []
        Tag = 103208
        Columns = <
          item
            Expanded = False
            FieldName = 'DLBM'
            Title.Alignment = taCenter
            Title.Caption = #22320#31867#32534#30721
            Width = 80
            Visible = True
          end
          item
            Expanded = False
            FieldName = 'DLMC'
            Title.Alignment = taCenter
            Title.Caption = #22320#31867#21517#31216
            Width = 200
            Visible = True
          end
          item
            Expanded = False
            FieldName = 'MJ'
            Title.Alignment = taCenter
            Title.Caption = #38754#31215#65288#24179#26041#31859#65289
            Width = 120
            Visible = True
          end>
        TabOrder = 2
      end
      object btnImpdata: TqxDBTextBtn
        Left = 520
        Top = 90
        Width = 72
        Height = 22
        Caption = #23548#20837
        Tag = 103208
        qxBtnStyle = qxbsImpdata
        TabOrder = 3
      end
      object btnExpData: TqxDBTextBtn
        Left = 520
        Top = 118
        Width = 72
        Height = 22
        Caption = #23548#20986
        Tag = 103208
        qxBtnStyle = qxbsExpData
        TabOrder = 4
      end
      object lblFLMJHJ: TLabel
        Left = 12
        Top = 302
        Width = 144
        Height = 12
        Caption = #20998#31867#38754#31215#21512#35745#65288#24179#26041#31859#65289
        Transparent = True
      end
      object edFLMJHJ: TDBEdit
        Left = 162
        Top = 298
        Width = 120
        Height = 20
        DataField = 'FLMJHJ'
        Color = clInfoBk
        Tag = 103212
        TabOrder = 5
      end
    end
  end
end
