@echo off
rem Stands in for the game's dedicated-server script in the demo and in tests
rem under Wine: records its arguments and working folder in launched.txt and
rem shows them, then does what a restart script does: starts the game with
rem all the arguments it received (the last line but one), so the game
rem stand-in's record shows what a real game would receive. The game is
rem found in the working folder, the install folder, rather than through
rem the script's own path: Wine's cmd expands a percent sign in that path
rem again. No percent sign in these remarks: cmd expands them even here. "set arguments" and "cd"
rem print the texts as they are, where echo would act on & | < > ! in them;
rem code page 65001 writes them in UTF-8.
chcp 65001 >nul
rem The record line is itself a cmd line, read with its quotes: a config name
rem the launcher quoted (the fifth argument) is recorded with the line's own
rem quote left off, so the name's quotes keep what it holds plain; any other
rem text is recorded inside the line's quotes. "set fifth=" and the stripped
rem copy are safe either way; delayed expansion compares them after parsing.
set fifth=%5
set "plain=%~5"
setlocal EnableDelayedExpansion
set "quoted=1"
if "!plain!"=="!fifth!" set "quoted="
endlocal & set "quoted=%quoted%"
if defined quoted goto quoted_config
set "arguments=%*"
goto recorded
:quoted_config
set arguments=%*
:recorded
>>launched.txt echo program=server_restart_manager.bat
>>launched.txt set arguments
>>launched.txt <nul set /p "=working folder="
>>launched.txt cd
echo server_restart_manager.bat (stand-in)
set arguments
<nul set /p "=working folder="
cd
"zorthdm.exe" %*
if not defined ZORTH_STANDIN_QUIET pause
