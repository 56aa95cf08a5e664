@echo off
rem Stands in for the game's dedicated-server script in the demo and in tests
rem under Wine: records its arguments and working folder in launched.txt and
rem shows them. Delayed expansion keeps & | < > in them from being run.
set "ZORTH_ARGUMENTS=%*"
setlocal EnableDelayedExpansion
echo server_restart_manager.bat (stand-in)
echo arguments: !ZORTH_ARGUMENTS!
echo working folder: !CD!
>>launched.txt echo program=server_restart_manager.bat
>>launched.txt echo arguments=!ZORTH_ARGUMENTS!
>>launched.txt echo working folder=!CD!
if not defined ZORTH_STANDIN_QUIET pause
