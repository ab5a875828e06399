object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#21464#26356#23447#22320#24773#20917)
  Left = 8
  Top = 8
end
