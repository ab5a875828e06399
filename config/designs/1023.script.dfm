object DCScripter1: TDCScripter
  Language = 'VBScript'
  Script.Strings = (
    ''' '#25269#25276#26435#20154)
  Left = 8
  Top = 8
end
