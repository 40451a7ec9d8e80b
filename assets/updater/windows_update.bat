@echo off
rem Puts a downloaded launcher build in place of the running one, once the launcher has ended.
rem   windows_update.bat NEW_BUILD PROGRAM LAUNCHER_PID
rem The old program stays beside it as PROGRAM.old until the new one has started and created the
rem file named by QUELT_UPDATE_STARTED_MARK; a new build that does not within 60 s is stopped and
rem rolled back, and the old one is started again.
setlocal EnableExtensions DisableDelayedExpansion
set "NEW_BUILD=%~1"
set "PROGRAM=%~2"
set "LAUNCHER_PID=%~3"
set "BACKUP=%PROGRAM%.old"
set "STAGED=%PROGRAM%.new"
for %%F in ("%PROGRAM%") do set "PROGRAM_NAME=%%~nxF"
set "MARK=%~dp0started"

rem Once a second, for at most two minutes, until the launcher's process is gone.
set /a TRIES=0
:wait_for_launcher
tasklist /FI "PID eq %LAUNCHER_PID%" /NH 2>NUL | find " %LAUNCHER_PID% " >NUL
if errorlevel 1 goto launcher_ended
set /a TRIES+=1
if %TRIES% GEQ 120 exit /b 1
timeout /t 1 /nobreak >NUL
goto wait_for_launcher

:launcher_ended
if not exist "%NEW_BUILD%" exit /b 1
copy /Y "%NEW_BUILD%" "%STAGED%" >NUL || (del /F /Q "%STAGED%" 2>NUL & exit /b 1)
if exist "%BACKUP%" del /F /Q "%BACKUP%"
move /Y "%PROGRAM%" "%BACKUP%" >NUL || (del /F /Q "%STAGED%" 2>NUL & exit /b 1)
move /Y "%STAGED%" "%PROGRAM%" >NUL || (move /Y "%BACKUP%" "%PROGRAM%" >NUL & exit /b 1)

if exist "%MARK%" del /F /Q "%MARK%"
set "QUELT_UPDATE_STARTED_MARK=%MARK%"
start "" "%PROGRAM%"
set "QUELT_UPDATE_STARTED_MARK="
set /a TRIES=0
:wait_for_mark
if exist "%MARK%" goto started
set /a TRIES+=1
if %TRIES% GEQ 60 goto roll_back
timeout /t 1 /nobreak >NUL
goto wait_for_mark

:started
del /F /Q "%BACKUP%" 2>NUL
del /F /Q "%NEW_BUILD%" 2>NUL
exit /b 0

:roll_back
taskkill /F /IM "%PROGRAM_NAME%" >NUL 2>NUL
del /F /Q "%PROGRAM%" 2>NUL
move /Y "%BACKUP%" "%PROGRAM%" >NUL
start "" "%PROGRAM%"
exit /b 1
