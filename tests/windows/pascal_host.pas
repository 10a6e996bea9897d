{ neogrid-pascal-host: the declarations docs/windows-package.md gives the
  ERP's developers, compiled as they stand by Free Pascal in Delphi mode
  (scripts/lib/windows.sh extracts them into neogrid_declarations.inc) and
  used as an ERP would: the package's DLL loaded from its folder, a call that
  fails, its error box answered from a timer of the host's, its message read
  through PAnsiChar (the ANSI code page) and PWideChar (UTF-16), LibExit and
  FreeLibrary.

    neogrid-pascal-host PLUGIN_FOLDER UNREACHABLE_SERVER

  Exit status 0 when everything held, 1 otherwise. }
program NeoGridPascalHost;

{$mode delphi}

uses
  Windows, SysUtils;

{$I neogrid_declarations.inc}

var
  Failures: Integer = 0;

procedure Check(Condition: Boolean; const What: string);
begin
  if Condition then
    WriteLn('ok   ', What)
  else
  begin
    WriteLn('FAIL ', What);
    Inc(Failures);
  end;
end;

var
  BoxesAnswered: Integer = 0;

{ The module's error box (a Qt window of this thread) closed as a user would. }
function AnswerBox(Window: HWND; Data: LPARAM): BOOL; stdcall;
var
  Name: array[0..63] of WideChar;
begin
  Result := True;
  if IsWindowVisible(Window) and (GetClassNameW(Window, @Name[0], 64) > 0) and (Name[0] = 'Q') and (Name[1] = 't') then
  begin
    Inc(BoxesAnswered);
    PostMessageW(Window, WM_CLOSE, 0, 0);
    Result := False;
  end;
end;

procedure AnswerBoxes(Window: HWND; Msg: UINT; Id: UINT_PTR; Time: DWORD); stdcall;
begin
  EnumThreadWindows(GetCurrentThreadId, @AnswerBox, 0);
end;

var
  Ansi: PAnsiChar;
  Wide: PWideChar;
  Block: AnsiString;
begin
  { A Free Pascal program's floating-point words are a Delphi ERP's: exceptions unmasked. }
  Check(GetMXCSR = $1900, Format('the host''s MXCSR is $1900 ($%x)', [GetMXCSR]));
  CarregaModuloNeoGrid(ParamStr(1));
  Check(ModuloNeoGrid <> 0, 'CarregaModuloNeoGrid loads the DLL from the plug-in folder');

  Block := 'SERVER NAME=' + AnsiString(ParamStr(2)) + #13#10 + 'USER NAME=ninguem' + #13#10;
  SetTimer(0, 0, 300, @AnswerBoxes);
  DBSyncXE(0, 0, PAnsiChar(Block));
  Check(BoxesAnswered = 1, 'the failed call showed its error box, answered from the host''s timer');
  Ansi := NeoGridLastError;
  Wide := NeoGridLastErrorW;
  Check(Ansi <> nil, 'DBSyncXE to a server that refuses fails with a message');
  if Ansi <> nil then
  begin
    WriteLn('     ', Ansi);
    { "Não foi possível conectar": the bytes of Windows-1252, as a PAnsiChar is read. }
    Check(Pos(AnsiString('N'#$E3'o foi poss'#$ED'vel conectar'), AnsiString(Ansi)) = 1,
      'NeoGridLastError reads "Não" through PAnsiChar (Windows-1252)');
  end;
  Check((Wide <> nil) and (Pos(UnicodeString('N'#$00E3'o foi poss'#$00ED'vel conectar'), UnicodeString(Wide)) = 1),
    'NeoGridLastErrorW gives the same text exactly (UTF-16)');
  Check(GetMXCSR = $1900, 'the host''s MXCSR kept after the calls');

  DescarregaModuloNeoGrid;
  Check(ModuloNeoGrid = 0, 'DescarregaModuloNeoGrid: LibExit, then FreeLibrary');
  if Failures = 0 then
    WriteLn('PASSED')
  else
    WriteLn('FAILED');
  Halt(Ord(Failures > 0));
end.
