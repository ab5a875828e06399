object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#22303#22320#30331#35760#30003#35831#20070
    'Sub SheetOnShow()'
    'End Sub')
  Left = 8
  Top = 8
end
