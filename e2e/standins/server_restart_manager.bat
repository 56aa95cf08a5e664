@echo off
rem Stands in for the game's dedicated-server script in the demo and in tests
rem under Wine: records its arguments and working folder in launched.txt and
rem shows them. "set arguments" and "cd" print the texts as they are, where
rem echo would act on & | < > ! in them; code page 65001 writes them in UTF-8.
chcp 65001 >nul
set "arguments=%*"
>>launched.txt echo program=server_restart_manager.bat
>>launched.txt set arguments
>>launched.txt <nul set /p "=working folder="
>>launched.txt cd
echo server_restart_manager.bat (stand-in)
set arguments
<nul set /p "=working folder="
cd
if not defined ZORTH_STANDIN_QUIET pause
