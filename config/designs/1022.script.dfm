object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#25269#25276#22303#22320#28165#21333)
  Left = 8
  Top = 8
end
