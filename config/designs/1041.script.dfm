object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#26597#35810#30003#35831#34920)
  Left = 8
  Top = 8
end
