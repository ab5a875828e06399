object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#30028#22336#28857#25104#26524#34920)
  Left = 8
  Top = 8
end
