<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="pl">
<context>
    <name>Teksty</name>
    <message>
        <source>Identyfikator
Tryb pracy magistrali komunikacyjnej
Adres:
Okres odpytywania
Sygnalizacja problemu
Dźwiękiem
Diodą Led
Zagłuszanie
Licznik zdarzeń: 
Amplituda:
Synchronizacja
Diagnostyka łączności
Restart testu
Testuje od:
Napięcie zasilania
Kasuj pam. sabotaży
Sabotaże modułów we./wy.
 Wyjścia: 
Tryb testowy
Zsynchronizuj
Usuń urządzenie
Poziomy sygnału
Loguj do pliku
Zapisz tylko zmiany</source>
        <comment>64000</comment>
        <translation>Identifier
Communication bus mode
Address:
Polling period
Problem signalling
By sound
By LED
Jamming
Event counter: 
Amplitude:
Synchronisation
Link diagnostics
Restart test
Testing since:
Supply voltage
Clear tamper memory
I/O module tampers
 Outputs: 
Test mode
Synchronise
Delete device
Signal levels
Log to file
Save changes only</translation>
    </message>
    <message>
        <source>LP
Nazwa
Typ czujki
Nr seryjny
Konfiguracja
Wyjście
We. sterujące
Filtr
Tryb/Stan
Sabotaż
Bateria
Poziom sygnału
Jakość łączności
Aktywny
Pasywny
Był sabotaż
Słaba bateria
było niskie zaś.
brak komunikacji
Brak obecności
Był brak obecności
Zawsze akt.</source>
        <comment>64001</comment>
        <translation>No.
Name
Detector type
Serial no.
Configuration
Output
Control input
Filter
Mode/State
Tamper
Battery
Signal level
Link quality
Active
Passive
Was tampered
Low battery
was low supply
no communication
Not present
Was not present
Always act.</translation>
    </message>
    <message>
        <source>czułość
niska
średnia
wysoka
Dźwięk
Czas
kontaktron dolny
kontaktron boczny
imp.
temp.
opt.
test
magistrala wyłączona
moduł TRX-100
moduły TRX-100
modułów TRX-100
Adres
Kv10 ekspander
Wejścia
wejśc
KV64 ekspander
Solvara ekspander</source>
        <comment>64002</comment>
        <translation>sensitivity
low
medium
high
Sound
Time
bottom reed contact
side reed contact
pulses
temp.
opt.
test
bus switched off
TRX-100 module
TRX-100 modules
TRX-100 modules
Address
Kv10 expander
Inputs
inputs
KV64 expander
Solvara expander</translation>
    </message>
    <message>
        <source>Typ wykresu
liniowy
Słupkowy (szczegółowy)
wykres z pliku
Poziom bieżący
na wykresie</source>
        <comment>64003</comment>
        <translation>Chart type
line
Bar (detailed)
chart from file
Current level
on the chart</translation>
    </message>
    <message>
        <source>Nowy pilot
Nazwa pilota:
Następny
Koniec
od 1 do 4
od 2 do 4
3 i 4
tylko 4
 1 i 2
tylko 2</source>
        <comment>64004</comment>
        <translation>New remote
Remote name:
Next
Finish
1 to 4
2 to 4
3 and 4
4 only
 1 and 2
2 only</translation>
    </message>
    <message>
        <source>Nazwa
Kanały
Nr seryjny
Uwagi
Nr
Czas
Tryb
Pilot nr 
kanał
kanały
 3 i 4
 1 i 2</source>
        <comment>64005</comment>
        <translation>Name
Channels
Serial no.
Notes
No.
Time
Mode
Remote no. 
channel
channels
 3 and 4
 1 and 2</translation>
    </message>
    <message>
        <source>Wyjście
Typ:
wejście sterujące
Następna</source>
        <comment>64006</comment>
        <translation>Output
Type:
control input
Next</translation>
    </message>
    <message>
        <source>Jest sygnał zagłuszający!!!</source>
        <comment>64007</comment>
        <translation>Jamming signal present!!!</translation>
    </message>
    <message>
        <source>Był sygnał zagłuszający</source>
        <comment>64008</comment>
        <translation>There was a jamming signal</translation>
    </message>
    <message>
        <source>Nie wykryto zagłuszania</source>
        <comment>64009</comment>
        <translation>No jamming detected</translation>
    </message>
    <message>
        <source> W trakcie...</source>
        <comment>64010</comment>
        <translation> In progress...</translation>
    </message>
    <message>
        <source> Zsynchronizowany</source>
        <comment>64011</comment>
        <translation> Synchronised</translation>
    </message>
    <message>
        <source>był problem z synchr.</source>
        <comment>64012</comment>
        <translation>there was a synchronisation problem</translation>
    </message>
    <message>
        <source>Nie można zsynchronozować!</source>
        <comment>64013</comment>
        <translation>Synchronisation impossible!</translation>
    </message>
    <message>
        <source> Wszystkie czujki w zasięgu: </source>
        <comment>64014</comment>
        <translation> All detectors in range: </translation>
    </message>
    <message>
        <source>Czujki zalogowane: </source>
        <comment>64015</comment>
        <translation>Detectors logged in: </translation>
    </message>
    <message>
        <source>Zajętośc: </source>
        <comment>64016</comment>
        <translation>Occupancy: </translation>
    </message>
    <message>
        <source>Nacisnij przycisk pilota</source>
        <comment>64017</comment>
        <translation>Press a button of the remote</translation>
    </message>
    <message>
        <source>Nacisnij jeszcze raz</source>
        <comment>64018</comment>
        <translation>Press it once more</translation>
    </message>
    <message>
        <source>Brak kodu pilota, spróbuj jeszcze raz.</source>
        <comment>64019</comment>
        <translation>No remote code, try again.</translation>
    </message>
    <message>
        <source>Niezgodne kody pilota, spróbuj jeszcze raz.</source>
        <comment>64020</comment>
        <translation>The remote's codes do not match, try again.</translation>
    </message>
    <message>
        <source>Pilot już obecny liście.</source>
        <comment>64021</comment>
        <translation>Remote already on the list.</translation>
    </message>
    <message>
        <source>Pilot wczytany.</source>
        <comment>64022</comment>
        <translation>Remote learned.</translation>
    </message>
    <message>
        <source>Pamięć pilotów pełna. Nie można wpisać nowego.</source>
        <comment>64023</comment>
        <translation>Remote memory full. A new one cannot be added.</translation>
    </message>
    <message>
        <source>UWAGA: słaba bateria!</source>
        <comment>64024</comment>
        <translation>WARNING: low battery!</translation>
    </message>
    <message>
        <source>Nowy, do zapisania</source>
        <comment>64025</comment>
        <translation>New, to be written</translation>
    </message>
    <message>
        <source>Skasowany, do zapisania</source>
        <comment>64026</comment>
        <translation>Deleted, to be written</translation>
    </message>
    <message>
        <source>Zmienione, do zapisania</source>
        <comment>64027</comment>
        <translation>Changed, to be written</translation>
    </message>
    <message>
        <source>Odpowiada inny kontroler, nie ten, którego dane odczytano.</source>
        <comment>64028</comment>
        <translation>Another controller answers, not the one whose data were read.</translation>
    </message>
    <message>
        <source>Jego identyfikator mają pliki danych: </source>
        <comment>64029</comment>
        <translation>Its identifier is carried by the data files: </translation>
    </message>
    <message>
        <source>(starsze wiersze usunięto - dziennik zachowuje ostatnie %1 wierszy)</source>
        <comment>64030</comment>
        <translation>(older lines dropped - the log keeps the last %1 lines)</translation>
    </message>
    <message>
        <source>Informacja</source>
        <comment>64040</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Program</source>
        <comment>64041</comment>
        <translation>Program</translation>
    </message>
    <message>
        <source>jest już uruchomiony</source>
        <comment>64042</comment>
        <translation>is already running</translation>
    </message>
    <message>
        <source>UWAGA!</source>
        <comment>64043</comment>
        <translation>WARNING!</translation>
    </message>
    <message>
        <source> wymaga grafiki z co najmniej 256 kolorami.</source>
        <comment>64044</comment>
        <translation> needs a display of at least 256 colours.</translation>
    </message>
    <message>
        <source>Przy obecnych ustawieniach może nastąpić zawieszenie koputera.</source>
        <comment>64045</comment>
        <translation>With the current settings the computer may hang.</translation>
    </message>
    <message>
        <source>Kontynuować?</source>
        <comment>64046</comment>
        <translation>Continue?</translation>
    </message>
    <message>
        <source>Ta wersja programu wymaga nowszej wersji pliku "kv50.dfc".</source>
        <comment>64050</comment>
        <translation>This version of the program needs a newer version of the file "kv50.dfc".</translation>
    </message>
    <message>
        <source>Ta wersja programu wymaga nowszej wersji pliku "kv62.dfc".</source>
        <comment>64051</comment>
        <translation>This version of the program needs a newer version of the file "kv62.dfc".</translation>
    </message>
    <message>
        <source>Nie znaleziono pliku definicji centrali wersji </source>
        <comment>64052</comment>
        <translation>No definition file found for the panel of version </translation>
    </message>
    <message>
        <source>Plik definicji: adres %1 zmiennej "%2" poza obrazem danych, zmienna pominięta.</source>
        <comment>64053</comment>
        <translation>Definition file: address %1 of variable "%2" lies outside the data image, variable skipped.</translation>
    </message>
    <message>
        <source>Plik definicji: błąd odczytu pliku %1.</source>
        <comment>64054</comment>
        <translation>Definition file: error reading file %1.</translation>
    </message>
    <message>
        <source>Kontroler ma zapisaną tylko część danych.</source>
        <comment>64066</comment>
        <translation>The controller holds only part of the data written.</translation>
    </message>
    <message>
        <source>Sterownik nie odpowiada.</source>
        <comment>64067</comment>
        <translation>The receiver does not answer.</translation>
    </message>
    <message>
        <source>Zapisano tylko część pilotów - pozostałe mają na liście uwagę "do zapisania".</source>
        <comment>64068</comment>
        <translation>Only some of the remotes were written - the others are marked "to be written" in the list.</translation>
    </message>
    <message>
        <source>Kontroler może mieć zapisaną tylko część danych.</source>
        <comment>64072</comment>
        <translation>The controller may hold only part of the data written.</translation>
    </message>
    <message>
        <source>Zapis przerwano w trakcie: centrala może mieć zapisaną tylko część danych. Zapisz dane ponownie.</source>
        <comment>64078</comment>
        <translation>The write was broken off: the panel may hold only part of the data. Write the data again.</translation>
    </message>
    <message>
        <source>Aut. blokowane po alarmach
Kasuj liczniki po
Czas autom. blokady</source>
        <comment>64080</comment>
        <translation>Auto-bypassed after alarms
Reset counters after
Auto-bypass time</translation>
    </message>
    <message>
        <source>Sterowanie</source>
        <comment>64081</comment>
        <translation>Control</translation>
    </message>
    <message>
        <source>Monitorowanie GPRS
Kontroluj komunikację z centralą SOLVARA
GPRS APN
Serwer DNS
Hasło
Stacja monitorująca
Adres stacji
Port
Klucz kodowania
Identyfikator  obiektu
Identyfikator  urządzenia
Monitorowanie wejść</source>
        <comment>64082</comment>
        <translation>GPRS monitoring
Check communication with the SOLVARA panel
GPRS APN
DNS server
Password
Monitoring station
Station address
Port
Encryption key
Object  identifier
Device  identifier
Input monitoring</translation>
    </message>
    <message>
        <source>S1
S2
Format
KOD
R
Str.
Nr</source>
        <comment>64083</comment>
        <translation>S1
S2
Format
CODE
R
Part.
No.</translation>
    </message>
    <message>
        <source>Nie ma takiego urządzenia w systemie (%1).</source>
        <comment>64093</comment>
        <translation>There is no such device on this computer (%1).</translation>
    </message>
    <message>
        <source>Brak uprawnień do urządzenia (%1): użytkownik musi należeć do grupy %2.</source>
        <comment>64094</comment>
        <translation>No permission for the device (%1): the user must belong to the group %2.</translation>
    </message>
    <message>
        <source>Powód: %1.</source>
        <comment>64095</comment>
        <translation>Reason: %1.</translation>
    </message>
    <message>
        <source>Zapis przerwany - dane w module mogą być zapisane tylko częściowo.</source>
        <comment>64097</comment>
        <translation>Write interrupted - the module's data may be written only in part.</translation>
    </message>
    <message>
        <source>Nie znaleziono pliku</source>
        <comment>64100</comment>
        <translation>File not found</translation>
    </message>
    <message>
        <source>Nie otwarto pliku</source>
        <comment>64101</comment>
        <translation>File not opened</translation>
    </message>
    <message>
        <source>Błąd odczytu pliku</source>
        <comment>64102</comment>
        <translation>File read error</translation>
    </message>
    <message>
        <source>Nie można odczytać danych.</source>
        <comment>64103</comment>
        <translation>The data cannot be read.</translation>
    </message>
    <message>
        <source>Zapisać zmiany do pliku</source>
        <comment>64104</comment>
        <translation>Save the changes to the file</translation>
    </message>
    <message>
        <source>Dane nie zostały zapisane w pliku. Zapisać je?</source>
        <comment>64105</comment>
        <translation>The data have not been saved to a file. Save them?</translation>
    </message>
    <message>
        <source>Nie zapisano pliku</source>
        <comment>64106</comment>
        <translation>File not saved</translation>
    </message>
    <message>
        <source>Brak uprawnień do zapisu plików.</source>
        <comment>64107</comment>
        <translation>No right to save files.</translation>
    </message>
    <message>
        <source>Re-code: </source>
        <comment>64108</comment>
        <translation>Re-code: </translation>
    </message>
    <message>
        <source>CRCpack call error: </source>
        <comment>64110</comment>
        <translation>CRCpack call error: </translation>
    </message>
    <message>
        <source>Record size is not greater then 4 !</source>
        <comment>64111</comment>
        <translation>Record size is not greater than 4 !</translation>
    </message>
    <message>
        <source>Password length is not greater then 2 !</source>
        <comment>64112</comment>
        <translation>Password length is not greater than 2 !</translation>
    </message>
    <message>
        <source>Nie można zapisywać plików w katalogu danych: %1&#13;%2&#13;Katalog danych nie został zmieniony.</source>
        <comment>64116</comment>
        <translation>Files cannot be written in the data folder: %1&#13;%2&#13;The data folder has not been changed.</translation>
    </message>
    <message>
        <source>KodToSG - błąd, zła wartość btcnt</source>
        <comment>64120</comment>
        <translation>KodToSG - error, bad btcnt value</translation>
    </message>
    <message>
        <source>Błąd</source>
        <comment>64121</comment>
        <translation>Error</translation>
    </message>
    <message>
        <source>Był sabotaż</source>
        <comment>64122</comment>
        <translation>Was tamper</translation>
    </message>
    <message>
        <source>Zablokowane</source>
        <comment>64123</comment>
        <translation>Bypassed</translation>
    </message>
    <message>
        <source>Czuwa</source>
        <comment>64124</comment>
        <translation>Armed</translation>
    </message>
    <message>
        <source>Czuwanie ciche</source>
        <comment>64125</comment>
        <translation>Armed silent</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>64126</comment>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>Pożar</source>
        <comment>64127</comment>
        <translation>Fire</translation>
    </message>
    <message>
        <source>Był alarm</source>
        <comment>64128</comment>
        <translation>Was alarm</translation>
    </message>
    <message>
        <source>Był pożar</source>
        <comment>64129</comment>
        <translation>Was fire</translation>
    </message>
    <message>
        <source>Czas na wyjście</source>
        <comment>64130</comment>
        <translation>Exit delay</translation>
    </message>
    <message>
        <source>Czas na wejście</source>
        <comment>64131</comment>
        <translation>Entry delay</translation>
    </message>
    <message>
        <source>Strefa: </source>
        <comment>64132</comment>
        <translation>Partition: </translation>
    </message>
    <message>
        <source>przeciążone</source>
        <comment>64133</comment>
        <translation>overloaded</translation>
    </message>
    <message>
        <source>brak obciążenia</source>
        <comment>64134</comment>
        <translation>no load</translation>
    </message>
    <message>
        <source>włączone</source>
        <comment>64135</comment>
        <translation>on</translation>
    </message>
    <message>
        <source>wyłączone</source>
        <comment>64136</comment>
        <translation>off</translation>
    </message>
    <message>
        <source>Wymagaj potwierdzenia</source>
        <comment>64137</comment>
        <translation>Require confirmation</translation>
    </message>
    <message>
        <source>Wyślij SMS, gdy niepotwierdzone pow.</source>
        <comment>64138</comment>
        <translation>Send SMS when notif. not confirmed</translation>
    </message>
    <message>
        <source>Zablokuj wejście 
Zablokuj wszystkie wejścia
Odblokuj wejście 
Odblokuj wszystkie wejścia
Przełącz bistabilnie wyjście 
Przełącz monostabilnie wyjście 
Załącz wyjście
Wyłącz wyjście
Wyłącz wszystkie wyjścia
Załącz wszystkie wyjścia
Sprawdź stan wejść
Sprawdź stan wyjść
Sprawdź stan wejść i wyjść
Ustaw format modemu
Oddzwoń - serwis
Oddzwoń - użytkownik</source>
        <comment>64139</comment>
        <translation>Bypass input 
Bypass all inputs
Unbypass input 
Unbypass all inputs
Toggle (bistable) output 
Pulse (monostable) output 
Switch output on
Switch output off
Switch all outputs off
Switch all outputs on
Check input states
Check output states
Check input and output states
Set modem format
Call back - service
Call back - user</translation>
    </message>
    <message>
        <source>Typ wejścia
Czułość wejścia
Powrót wejścia
Blokuje po 1 naruszeniu
Blokuje po 3 naruszeniach
Wejście blokujące
Wejścia blokowane
Można blok. ręcznie</source>
        <comment>64140</comment>
        <translation>Input type
Input sensitivity
Input restore
Bypasses after 1 violation
Bypasses after 3 violations
Bypassing input
Bypassed inputs
Manual bypass allowed</translation>
    </message>
    <message>
        <source>Czas działania wyjścia (monostab.)
Sterowanie
: 
wejście
: CLIP </source>
        <comment>64141</comment>
        <translation>Output on time (monostable)
Control
: 
input
: CLIP </translation>
    </message>
    <message>
        <source>Potwierdzenie sterowania
Prześlij SMS na nr telefonu:</source>
        <comment>64142</comment>
        <translation>Control confirmation
Send SMS to phone number:</translation>
    </message>
    <message>
        <source>Priorytet transmisji testowej
Kod programowania
CLIP: 
W odebranym CLIP skonwertuj "+" na:
Wyślij SMS o zmianie na tel.:
Transmisje testowe
co:
SMS - problem z pow.
timer</source>
        <comment>64143</comment>
        <translation>Test transmission priority
Programming code
CLIP: 
In a received CLIP convert "+" to:
Send SMS on change to phone:
Test transmissions
every:
SMS - notification problem
timer</translation>
    </message>
    <message>
        <source>Brak odpowiedzi.</source>
        <comment>64144</comment>
        <translation>No response.</translation>
    </message>
    <message>
        <source>Powtarzam.</source>
        <comment>64145</comment>
        <translation>Retrying.</translation>
    </message>
    <message>
        <source>Odczyt</source>
        <comment>64146</comment>
        <translation>Read</translation>
    </message>
    <message>
        <source>Odczyt zdarzeń</source>
        <comment>64147</comment>
        <translation>Event read</translation>
    </message>
    <message>
        <source>Zapis</source>
        <comment>64148</comment>
        <translation>Write</translation>
    </message>
    <message>
        <source>Weryfikacja</source>
        <comment>64149</comment>
        <translation>Verification</translation>
    </message>
    <message>
        <source>Zakończenie zapisu</source>
        <comment>64150</comment>
        <translation>End of write</translation>
    </message>
    <message>
        <source>Start zapisu. </source>
        <comment>64151</comment>
        <translation>Write start. </translation>
    </message>
    <message>
        <source>Zapisano dane do centrali.</source>
        <comment>64152</comment>
        <translation>Data written to the panel.</translation>
    </message>
    <message>
        <source>Wykonać zapis wszystkich danych?</source>
        <comment>64153</comment>
        <translation>Write all the data?</translation>
    </message>
    <message>
        <source>Dane w komputerze i w centrali są identyczne.</source>
        <comment>64154</comment>
        <translation>The data in the computer and in the panel are identical.</translation>
    </message>
    <message>
        <source>OK.</source>
        <comment>64155</comment>
        <translation>OK.</translation>
    </message>
    <message>
        <source>Powtarza...</source>
        <comment>64156</comment>
        <translation>Retrying...</translation>
    </message>
    <message>
        <source>UWAGA: dużo błędów transmisji.</source>
        <comment>64157</comment>
        <translation>WARNING: many transmission errors.</translation>
    </message>
    <message>
        <source>Brak uprawnień do zapisu danych do centrali.</source>
        <comment>64158</comment>
        <translation>No right to write data to the panel.</translation>
    </message>
    <message>
        <source>Zapis nie został zakończony - część danych mogła zostać zapisana do centrali.</source>
        <comment>64159</comment>
        <translation>The write was not completed - part of the data may have been written to the panel.</translation>
    </message>
    <message>
        <source>Odebrano uszkodzone zgłoszenie centrali alarmowej KV5 (błąd transmisji).&#13;Połączenie przerwano - spróbuj połączyć się jeszcze raz.</source>
        <comment>64170</comment>
        <translation>The KV5 alarm panel's call arrived damaged (transmission error).&#13;The connection was ended - try to connect again.</translation>
    </message>
    <message>
        <source>???</source>
        <comment>64180</comment>
        <translation>???</translation>
    </message>
    <message>
        <source>Brak czujki</source>
        <comment>64181</comment>
        <translation>No detector</translation>
    </message>
    <message>
        <source>NC</source>
        <comment>64182</comment>
        <translation>NC</translation>
    </message>
    <message>
        <source>NO</source>
        <comment>64183</comment>
        <translation>NO</translation>
    </message>
    <message>
        <source>EOL</source>
        <comment>64184</comment>
        <translation>EOL</translation>
    </message>
    <message>
        <source>2EOL/NC</source>
        <comment>64185</comment>
        <translation>2EOL/NC</translation>
    </message>
    <message>
        <source>2EOL/NO</source>
        <comment>64186</comment>
        <translation>2EOL/NO</translation>
    </message>
    <message>
        <source>Błędna wartość</source>
        <comment>64187</comment>
        <translation>Invalid value</translation>
    </message>
    <message>
        <source>Wejścia/Wyjścia</source>
        <comment>64188</comment>
        <translation>Entry/Exit</translation>
    </message>
    <message>
        <source>Opóźniona</source>
        <comment>64189</comment>
        <translation>Delayed</translation>
    </message>
    <message>
        <source>Opóźniona wewn.</source>
        <comment>64190</comment>
        <translation>Interior delayed</translation>
    </message>
    <message>
        <source>Natychmiastowa</source>
        <comment>64191</comment>
        <translation>Instant</translation>
    </message>
    <message>
        <source>Cicha/Głośna</source>
        <comment>64192</comment>
        <translation>Silent/Audible</translation>
    </message>
    <message>
        <source>24h Głośna</source>
        <comment>64193</comment>
        <translation>24h Audible</translation>
    </message>
    <message>
        <source>24h pomocnicza</source>
        <comment>64194</comment>
        <translation>24h auxiliary</translation>
    </message>
    <message>
        <source>24h Cicha</source>
        <comment>64195</comment>
        <translation>24h Silent</translation>
    </message>
    <message>
        <source>24h pożarowa</source>
        <comment>64196</comment>
        <translation>24h fire</translation>
    </message>
    <message>
        <source>Zał. czuwanie</source>
        <comment>64197</comment>
        <translation>Arming</translation>
    </message>
    <message>
        <source>Zał. czuwanie ciche</source>
        <comment>64198</comment>
        <translation>Silent arming</translation>
    </message>
    <message>
        <source>Wyłącz. czuwanie</source>
        <comment>64199</comment>
        <translation>Disarming</translation>
    </message>
    <message>
        <source>Bez akcji alarmowej</source>
        <comment>64200</comment>
        <translation>No alarm action</translation>
    </message>
    <message>
        <source>Zał/wył czuwanie</source>
        <comment>64201</comment>
        <translation>Arm/disarm</translation>
    </message>
    <message>
        <source>Opóźniona z syg.</source>
        <comment>64202</comment>
        <translation>Delayed with chime</translation>
    </message>
    <message>
        <source>Zał. czuw. z blokadą</source>
        <comment>64203</comment>
        <translation>Arm with bypass</translation>
    </message>
    <message>
        <source>Obwodowa</source>
        <comment>64204</comment>
        <translation>Perimeter</translation>
    </message>
    <message>
        <source>Licznikowa L</source>
        <comment>64205</comment>
        <translation>Counting L</translation>
    </message>
    <message>
        <source>finalna</source>
        <comment>64206</comment>
        <translation>final</translation>
    </message>
    <message>
        <source>Licząca</source>
        <comment>64207</comment>
        <translation>Counting</translation>
    </message>
    <message>
        <source>24H </source>
        <comment>64208</comment>
        <translation>24H </translation>
    </message>
    <message>
        <source>NAPAD</source>
        <comment>64209</comment>
        <translation>PANIC</translation>
    </message>
    <message>
        <source>POŻ.</source>
        <comment>64210</comment>
        <translation>FIRE</translation>
    </message>
    <message>
        <source>Sabotaż </source>
        <comment>64211</comment>
        <translation>Tamper </translation>
    </message>
    <message>
        <source>Niewykorzystane</source>
        <comment>64212</comment>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Alarm włamaniowy</source>
        <comment>64213</comment>
        <translation>Burglary alarm</translation>
    </message>
    <message>
        <source>Alarm poż/włam.</source>
        <comment>64214</comment>
        <translation>Fire/burg. alarm</translation>
    </message>
    <message>
        <source>Alarm POŻAROWY</source>
        <comment>64215</comment>
        <translation>FIRE alarm</translation>
    </message>
    <message>
        <source>Alarm z klawiatury</source>
        <comment>64216</comment>
        <translation>Keypad alarm</translation>
    </message>
    <message>
        <source>Alarm poż. klaw.</source>
        <comment>64217</comment>
        <translation>Keypad fire alarm</translation>
    </message>
    <message>
        <source>Alarm napad. klaw.</source>
        <comment>64218</comment>
        <translation>Keypad panic alarm</translation>
    </message>
    <message>
        <source>Alarm med. klaw.</source>
        <comment>64219</comment>
        <translation>Keypad medical alarm</translation>
    </message>
    <message>
        <source>Alarm sab. klaw./exp.</source>
        <comment>64220</comment>
        <translation>Keypad/exp. tamper alarm</translation>
    </message>
    <message>
        <source>Alarm linii cicha/gł.</source>
        <comment>64221</comment>
        <translation>Silent/aud. line alarm</translation>
    </message>
    <message>
        <source>Alarm "PRZYMUS"</source>
        <comment>64222</comment>
        <translation>"DURESS" alarm</translation>
    </message>
    <message>
        <source>Gong</source>
        <comment>64223</comment>
        <translation>Chime</translation>
    </message>
    <message>
        <source>Przełącznik MONO</source>
        <comment>64224</comment>
        <translation>MONO switch</translation>
    </message>
    <message>
        <source>Przełącznik BI</source>
        <comment>64225</comment>
        <translation>BI switch</translation>
    </message>
    <message>
        <source>Wskaźnik czuwania</source>
        <comment>64226</comment>
        <translation>Armed indicator</translation>
    </message>
    <message>
        <source>Wskaźnik czuwania cichego</source>
        <comment>64227</comment>
        <translation>Silent armed indicator</translation>
    </message>
    <message>
        <source>Wskaźnik czasu na wyj.</source>
        <comment>64228</comment>
        <translation>Exit delay indicator</translation>
    </message>
    <message>
        <source>Wskaźnik czasu na wej.</source>
        <comment>64229</comment>
        <translation>Entry delay indicator</translation>
    </message>
    <message>
        <source>Wskaźnik telefonowania</source>
        <comment>64230</comment>
        <translation>Dialling indicator</translation>
    </message>
    <message>
        <source>Ground Start</source>
        <comment>64231</comment>
        <translation>Ground Start</translation>
    </message>
    <message>
        <source>Potwierdz. monitoringu</source>
        <comment>64232</comment>
        <translation>Monitoring confirmation</translation>
    </message>
    <message>
        <source>Wskaźnik BLOKOWAŃ</source>
        <comment>64233</comment>
        <translation>BYPASS indicator</translation>
    </message>
    <message>
        <source>Wskaźnik GOTOWY</source>
        <comment>64234</comment>
        <translation>READY indicator</translation>
    </message>
    <message>
        <source>Naruszenie wejścia</source>
        <comment>64235</comment>
        <translation>Input violation</translation>
    </message>
    <message>
        <source>Wskaźnik awarii linii tel.</source>
        <comment>64236</comment>
        <translation>Phone line trouble indicator</translation>
    </message>
    <message>
        <source>Awaria zas. AC</source>
        <comment>64237</comment>
        <translation>AC power trouble</translation>
    </message>
    <message>
        <source>Awaria akumulatora</source>
        <comment>64238</comment>
        <translation>Battery trouble</translation>
    </message>
    <message>
        <source>Zasilanie</source>
        <comment>64239</comment>
        <translation>Power supply</translation>
    </message>
    <message>
        <source>Zasilanie czujek poż.</source>
        <comment>64240</comment>
        <translation>Fire detector power</translation>
    </message>
    <message>
        <source>Zasilanie z resetem</source>
        <comment>64241</comment>
        <translation>Power with reset</translation>
    </message>
    <message>
        <source>Timer</source>
        <comment>64242</comment>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Wskaźnik czuwania głośnego</source>
        <comment>64243</comment>
        <translation>Audible armed indicator</translation>
    </message>
    <message>
        <source>Wsk. czuw. wszystkiego</source>
        <comment>64244</comment>
        <translation>All armed indicator</translation>
    </message>
    <message>
        <source>Potwierdzenie zał/wył.</source>
        <comment>64245</comment>
        <translation>Arm/disarm confirmation</translation>
    </message>
    <message>
        <source>Alarm w manipulatorze</source>
        <comment>64246</comment>
        <translation>Alarm in keypad</translation>
    </message>
    <message>
        <source>Zasilanie w czuwaniu</source>
        <comment>64247</comment>
        <translation>Power while armed</translation>
    </message>
    <message>
        <source>Sygnalizacja: LED</source>
        <comment>64248</comment>
        <translation>Signalling: LED</translation>
    </message>
    <message>
        <source>Sygnalizacja: przekaźnik</source>
        <comment>64249</comment>
        <translation>Signalling: relay</translation>
    </message>
    <message>
        <source>Awaria wejścia</source>
        <comment>64250</comment>
        <translation>Input trouble</translation>
    </message>
    <message>
        <source>Brak obchodu wartownika</source>
        <comment>64251</comment>
        <translation>No guard round</translation>
    </message>
    <message>
        <source>Wsk. trybu serwisowego</source>
        <comment>64252</comment>
        <translation>Service mode indicator</translation>
    </message>
    <message>
        <source>Wskaźnik nienał. akum.</source>
        <comment>64253</comment>
        <translation>Battery low indicator</translation>
    </message>
    <message>
        <source>Alarm</source>
        <comment>64254</comment>
        <translation>Alarm</translation>
    </message>
    <message>
        <source>do skasowania</source>
        <comment>64255</comment>
        <translation>until reset</translation>
    </message>
    <message>
        <source>Awaria (AC+aku.+tel.)</source>
        <comment>64256</comment>
        <translation>Trouble (AC+batt.+tel.)</translation>
    </message>
    <message>
        <source>Przełącznik linii tel.</source>
        <comment>64257</comment>
        <translation>Phone line switch</translation>
    </message>
    <message>
        <source>Wsk. czuwania z blok. we.</source>
        <comment>64258</comment>
        <translation>Armed w. bypass indicator</translation>
    </message>
    <message>
        <source>Niewykorz.</source>
        <comment>64259</comment>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Wyjście</source>
        <comment>64260</comment>
        <translation>Output</translation>
    </message>
    <message>
        <source>Obchód str.</source>
        <comment>64261</comment>
        <translation>Part. round</translation>
    </message>
    <message>
        <source>Dozór str.</source>
        <comment>64262</comment>
        <translation>Part. watch</translation>
    </message>
    <message>
        <source>Ademco slow (10 BPS)</source>
        <comment>64263</comment>
        <translation>Ademco slow (10 BPS)</translation>
    </message>
    <message>
        <source>Sescoa, Franklin, DCI, Vertex (20 BPS)</source>
        <comment>64264</comment>
        <translation>Sescoa, Franklin, DCI, Vertex (20 BPS)</translation>
    </message>
    <message>
        <source>Silent Knight fast</source>
        <comment>64265</comment>
        <translation>Silent Knight fast</translation>
    </message>
    <message>
        <source>Radionics 1400</source>
        <comment>64266</comment>
        <translation>Radionics 1400</translation>
    </message>
    <message>
        <source>Radionics 2300</source>
        <comment>64267</comment>
        <translation>Radionics 2300</translation>
    </message>
    <message>
        <source>Radionics 1400 with parity</source>
        <comment>64268</comment>
        <translation>Radionics 1400 with parity</translation>
    </message>
    <message>
        <source>Radionics 2300 with parity</source>
        <comment>64269</comment>
        <translation>Radionics 2300 with parity</translation>
    </message>
    <message>
        <source>Ademco Express</source>
        <comment>64270</comment>
        <translation>Ademco Express</translation>
    </message>
    <message>
        <source>Ademco slow, extended</source>
        <comment>64271</comment>
        <translation>Ademco slow, extended</translation>
    </message>
    <message>
        <source>Sescoa, Franklin, DCI, Vertex, extended</source>
        <comment>64272</comment>
        <translation>Sescoa, Franklin, DCI, Vertex, extended</translation>
    </message>
    <message>
        <source>Silent Knight fast, extended</source>
        <comment>64273</comment>
        <translation>Silent Knight fast, extended</translation>
    </message>
    <message>
        <source>Radionics 1400, extended</source>
        <comment>64274</comment>
        <translation>Radionics 1400, extended</translation>
    </message>
    <message>
        <source>Radionics 2300, extended</source>
        <comment>64275</comment>
        <translation>Radionics 2300, extended</translation>
    </message>
    <message>
        <source>Telim</source>
        <comment>64276</comment>
        <translation>Telim</translation>
    </message>
    <message>
        <source>Nie programować</source>
        <comment>64277</comment>
        <translation>Do not program</translation>
    </message>
    <message>
        <source>Contact ID (wybrane kody)</source>
        <comment>64278</comment>
        <translation>Contact ID (selected codes)</translation>
    </message>
    <message>
        <source>Contact ID (wszystkie kody)</source>
        <comment>64279</comment>
        <translation>Contact ID (all codes)</translation>
    </message>
    <message>
        <source>Telim </source>
        <comment>64280</comment>
        <translation>Telim </translation>
    </message>
    <message>
        <source>(bez tonu)</source>
        <comment>64281</comment>
        <translation>(no tone)</translation>
    </message>
    <message>
        <source>Awaria zasilania AC</source>
        <comment>64282</comment>
        <translation>AC power trouble</translation>
    </message>
    <message>
        <source>Powrót zasilania AC</source>
        <comment>64283</comment>
        <translation>AC power restored</translation>
    </message>
    <message>
        <source>Nienaładowany akumulator</source>
        <comment>64284</comment>
        <translation>Battery low</translation>
    </message>
    <message>
        <source>Akumulator naładowany</source>
        <comment>64285</comment>
        <translation>Battery charged</translation>
    </message>
    <message>
        <source>Awaria wyjścia 1</source>
        <comment>64286</comment>
        <translation>Output 1 trouble</translation>
    </message>
    <message>
        <source>Koniec awarii wyjścia 1</source>
        <comment>64287</comment>
        <translation>Output 1 trouble end</translation>
    </message>
    <message>
        <source>Awaria wyjścia 2</source>
        <comment>64288</comment>
        <translation>Output 2 trouble</translation>
    </message>
    <message>
        <source>Koniec awarii wyjścia 2</source>
        <comment>64289</comment>
        <translation>Output 2 trouble end</translation>
    </message>
    <message>
        <source>Awaria wyjścia 3</source>
        <comment>64290</comment>
        <translation>Output 3 trouble</translation>
    </message>
    <message>
        <source>Koniec awarii wyjścia 3</source>
        <comment>64291</comment>
        <translation>Output 3 trouble end</translation>
    </message>
    <message>
        <source>Awaria drukarki</source>
        <comment>64292</comment>
        <translation>Printer trouble</translation>
    </message>
    <message>
        <source>Koniec awarii drukarki</source>
        <comment>64293</comment>
        <translation>Printer trouble end</translation>
    </message>
    <message>
        <source>Start trybu serwisowego</source>
        <comment>64294</comment>
        <translation>Service mode start</translation>
    </message>
    <message>
        <source>Koniec trybu serwisowego</source>
        <comment>64295</comment>
        <translation>Service mode end</translation>
    </message>
    <message>
        <source>Start downloadingu</source>
        <comment>64296</comment>
        <translation>Downloading start</translation>
    </message>
    <message>
        <source>Koniec downloadingu</source>
        <comment>64297</comment>
        <translation>Downloading end</translation>
    </message>
    <message>
        <source>Awaria wyjścia 4</source>
        <comment>64298</comment>
        <translation>Output 4 trouble</translation>
    </message>
    <message>
        <source>Koniec awarii wyjścia 4</source>
        <comment>64299</comment>
        <translation>Output 4 trouble end</translation>
    </message>
    <message>
        <source>Problemy z transm. do stacji</source>
        <comment>64300</comment>
        <translation>Transm. problems to station</translation>
    </message>
    <message>
        <source>Przepełnienie bufora stacji</source>
        <comment>64301</comment>
        <translation>Station buffer overflow</translation>
    </message>
    <message>
        <source>Problem z zegarem RTC</source>
        <comment>64302</comment>
        <translation>RTC clock problem</translation>
    </message>
    <message>
        <source>Błąd pamięci RAM</source>
        <comment>64303</comment>
        <translation>RAM memory error</translation>
    </message>
    <message>
        <source>Restart centrali</source>
        <comment>64304</comment>
        <translation>Panel restart</translation>
    </message>
    <message>
        <source>Okresowa transmisja testowa</source>
        <comment>64305</comment>
        <translation>Periodic test transmission</translation>
    </message>
    <message>
        <source>Awaria zasilania manip.</source>
        <comment>64306</comment>
        <translation>Keypad power trouble</translation>
    </message>
    <message>
        <source>Koniec awarii zas. manip.</source>
        <comment>64307</comment>
        <translation>Keypad power trouble end</translation>
    </message>
    <message>
        <source>Alarm sab. klaw.</source>
        <comment>64308</comment>
        <translation>Keypad tamper alarm</translation>
    </message>
    <message>
        <source>Alarm 3 bł. hasła</source>
        <comment>64309</comment>
        <translation>3 wrong codes alarm</translation>
    </message>
    <message>
        <source>Program. zegara RTC</source>
        <comment>64310</comment>
        <translation>RTC clock programmed</translation>
    </message>
    <message>
        <source>NIECIĄGŁOŚĆ PAMIĘCI ZDARZEŃ </source>
        <comment>64311</comment>
        <translation>EVENT MEMORY DISCONTINUITY </translation>
    </message>
    <message>
        <source>A!!!   Alarm z czujki        !!!
A!!! Alarm sabotażowy czujki !!!
ANaruszenie po autoreset        
AKoniec naruszenia czujki       
AKoniec sabotaż czujki          
ANaruszenie linii cicha/głośna  
ANaruszenie czujki              
TAwaria-zbyt długie naruszenie  
TKoniec awarii-długie naruszenie
TAwaria-brak naruszeń czujki    
TKoniec awarii-brak naruszeń    
CZablokowanie linii             
COdblokowanie linii             </source>
        <comment>64312</comment>
        <translation>A!!!      Detector alarm     !!!
A!!!  Detector tamper alarm  !!!
AViolation after autoreset      
ADetector violation end         
ADetector tamper end            
ASilent/audible line violation  
ADetector violation             
TTrouble-violation too long     
TTrouble end-long violation     
TTrouble-no detector violation  
TTrouble end-no violation       
CLine bypassed                  
CUnbypass of a line             </translation>
    </message>
    <message>
        <source>CZałączenie czuwania            
CZałączenie czuwania cichego    
CZał. czuwania z blokadą wejść  
CSkasowanie alarmu              
CWyłączenie czuwania            
CWyłączenie czuwania/alarmu     
FProgramowanie czasu            
FBlokowanie wejść               
A!!!Alarm pożarowy (z manip.)!!!
A!!! Alarm NAPAD (z manip.)  !!!
A!!! Alarm MED  (z manip.)   !!!
A!!! Alarm - sabotaż manip   !!!
A!!! Alarm - 3 błędne hasła  !!!
A!!!Alarm - wył.pod przymusem!!!
CZał. czuwania str. wewnętrznej 
CWył. czuwania str. wewnętrznej 
CZał. czuwania jednej strefy    
CSzybkie załączenie czuwania    
OWejście/wyjście (obchód wart.) 
OBrak obchodu wartownika        </source>
        <comment>64313</comment>
        <translation>CArming                         
CSilent arming                  
CArming with input bypass       
CAlarm reset                    
CDisarming                      
CDisarming/alarm reset          
FTime programming               
FInput bypassing                
A!!!   Fire alarm (keypad)   !!!
A!!!   PANIC alarm (keypad)  !!!
A!!!    MED alarm (keypad)   !!!
A!!!  Alarm - keypad tamper  !!!
A!!!  Alarm - 3 wrong codes  !!!
A!!!   Alarm-duress disarm   !!!
CInterior partition arming      
CInterior partition disarming   
COne partition arming           
CQuick arming                   
OEntry/exit (guard round)       
ONo guard round recorded        </translation>
    </message>
    <message>
        <source>TAwaria linii telefonicznej     - (S)
TPowrót linii telefonicznej     - (S)
TUtrata zegara                  - (S)
TAwaria zasilania sieciowego    - (S)
TPowrót zasilania sieciowego    - (S)
 Test komunikacji tel           - (S)
TAwaria akumulatora             - (S)
TAkumulator sprawny             - (S)
TPrzeciążenie wyjścia OUT1      - (S)
TWyjście OUT1 sprawne           - (S)
TPrzeciążenie wyjścia OUT2      - (S)
TWyjście OUT2 sprawne           - (S)
TPrzeciążenie wyjścia OUT3      - (S)
TWyjście OUT3 sprawne           - (S)
TProblem z transm. do stacji    - (S)
FWejście w tryb serwisowy       - (S)
FWyjście z trybu serwisowego    - (S)
 Downloading  z zewnątrz-start  - (S)
 Downloading - koniec           - (S)
TBłąd pamięci RAM systemu       - (S)
TRestart systemu                - (S)
TAwaria zasilania manip.        - (S)
TPowrót zasilania manip.        - (S)
TBrak obciążenia na OUT1        - (S)
TPowrót obciążenia na OUT1      - (S)
TBrak obciążenia na OUT2        - (S)
TPowrót obciążenia na OUT2      - (S)
TBrak obciążenia na OUT3        - (S)
TPowrót obciążenia na OUT3      - (S)
TPrzepełnienie buf stacji1      - (S)
TPrzepełnienie buf stacji2      - (S)
 Downloading - start            - (S)
TBłąd pamięci EEPROM            - (S)
TAwaria drukarki                - (S)
TKoniec awarii drukarki         - (S)
OBrak obchodu wartownika str.1  - (S)
OBrak obchodu wartownika str.2  - (S)
OBrak obchodu wartownika str.3  - (S)
OBrak obchodu wartownika str.4  - (S)
TPrzeciążenie wyjścia OUT4      - (S)
TWyjście OUT4 sptawne           - (S)
TBrak obciążenia na OUT4        - (S)
TPowrót obciążenia na OUT4      - (S)
TBrak obciążenia na zas.manip.  - (S)
TPowrót obciążenia zas. manip.  - (S)</source>
        <comment>64314</comment>
        <translation>TTelephone line trouble         - (S)
TTelephone line restored        - (S)
TClock lost                     - (S)
TMains power trouble            - (S)
TMains power restored           - (S)
 Telephone communication test   - (S)
TBattery trouble                - (S)
TBattery OK                     - (S)
TOutput OUT1 overload           - (S)
TOutput OUT1 OK                 - (S)
TOutput OUT2 overload           - (S)
TOutput OUT2 OK                 - (S)
TOutput OUT3 overload           - (S)
TOutput OUT3 OK                 - (S)
TTransm. problem to station     - (S)
FService mode entered           - (S)
FService mode left              - (S)
 Remote downloading - start     - (S)
 Downloading - end              - (S)
TSystem RAM memory error        - (S)
TSystem restart                 - (S)
TKeypad power trouble           - (S)
TKeypad power restored          - (S)
TNo load on OUT1                - (S)
TLoad restored on OUT1          - (S)
TNo load on OUT2                - (S)
TLoad restored on OUT2          - (S)
TNo load on OUT3                - (S)
TLoad restored on OUT3          - (S)
TStation 1 buffer overflow      - (S)
TStation 2 buffer overflow      - (S)
 Downloading - start            - (S)
TEEPROM memory error            - (S)
TPrinter trouble                - (S)
TPrinter trouble end            - (S)
ONo guard round part.1          - (S)
ONo guard round part.2          - (S)
ONo guard round part.3          - (S)
ONo guard round part.4          - (S)
TOutput OUT4 overload           - (S)
TOutput OUT4 OK                 - (S)
TNo load on OUT4                - (S)
TLoad restored on OUT4          - (S)
TNo load on keypad power        - (S)
TLoad restored keypad power     - (S)</translation>
    </message>
    <message>
        <source>W</source>
        <comment>64315</comment>
        <translation>I</translation>
    </message>
    <message>
        <source>S</source>
        <comment>64316</comment>
        <translation>P</translation>
    </message>
    <message>
        <source>U</source>
        <comment>64317</comment>
        <translation>U</translation>
    </message>
    <message>
        <source>- wejście</source>
        <comment>64318</comment>
        <translation>- input</translation>
    </message>
    <message>
        <source>- timer</source>
        <comment>64319</comment>
        <translation>- timer</translation>
    </message>
    <message>
        <source>- szybkie</source>
        <comment>64320</comment>
        <translation>- quick</translation>
    </message>
    <message>
        <source>- downloading</source>
        <comment>64321</comment>
        <translation>- downloading</translation>
    </message>
    <message>
        <source>- z manipulatora</source>
        <comment>64322</comment>
        <translation>- from keypad</translation>
    </message>
    <message>
        <source>- U : Serwis</source>
        <comment>64323</comment>
        <translation>- U : Service</translation>
    </message>
    <message>
        <source>O* KOD: </source>
        <comment>64324</comment>
        <translation>O* CODE: </translation>
    </message>
    <message>
        <source> * RESTORE *</source>
        <comment>64325</comment>
        <translation> * RESTORE *</translation>
    </message>
    <message>
        <source>Alarm z linii włamaniowej</source>
        <comment>64326</comment>
        <translation>Burglary line alarm</translation>
    </message>
    <message>
        <source>Alarm z linii wewnętrznej</source>
        <comment>64327</comment>
        <translation>Interior line alarm</translation>
    </message>
    <message>
        <source>Alarm z linii wejście/wyjście</source>
        <comment>64328</comment>
        <translation>Entry/exit line alarm</translation>
    </message>
    <message>
        <source>Alarm napadowy cichy</source>
        <comment>64329</comment>
        <translation>Silent panic alarm</translation>
    </message>
    <message>
        <source>Alarm napadowy głośny</source>
        <comment>64330</comment>
        <translation>Audible panic alarm</translation>
    </message>
    <message>
        <source>Alarm 24h - pożar</source>
        <comment>64331</comment>
        <translation>24h alarm - fire</translation>
    </message>
    <message>
        <source>Alarm 24h - sabotaż</source>
        <comment>64332</comment>
        <translation>24h alarm - tamper</translation>
    </message>
    <message>
        <source>Alarm - sabotaż czujki</source>
        <comment>64333</comment>
        <translation>Alarm - detector tamper</translation>
    </message>
    <message>
        <source>Koniec naruszenia linii</source>
        <comment>64334</comment>
        <translation>Line violation end</translation>
    </message>
    <message>
        <source>Koniec alarmu napadowego</source>
        <comment>64335</comment>
        <translation>Panic alarm end</translation>
    </message>
    <message>
        <source>Koniec sabotażu czujki</source>
        <comment>64336</comment>
        <translation>Detector tamper end</translation>
    </message>
    <message>
        <source>Szybkie załączenie czuwania</source>
        <comment>64337</comment>
        <translation>Quick arming</translation>
    </message>
    <message>
        <source>Wyłączenie czuwania</source>
        <comment>64338</comment>
        <translation>Disarming</translation>
    </message>
    <message>
        <source>Wyłączenie czuwania (wejście)</source>
        <comment>64339</comment>
        <translation>Disarming (input)</translation>
    </message>
    <message>
        <source>Załączenie czuwania</source>
        <comment>64340</comment>
        <translation>Arming</translation>
    </message>
    <message>
        <source>Załączenie czuwania (wejście)</source>
        <comment>64341</comment>
        <translation>Arming (input)</translation>
    </message>
    <message>
        <source>Skasowanie alarmu</source>
        <comment>64342</comment>
        <translation>Alarm reset</translation>
    </message>
    <message>
        <source>Alarm - przymus</source>
        <comment>64343</comment>
        <translation>Alarm - duress</translation>
    </message>
    <message>
        <source>Alarm - 3 błędne hasła</source>
        <comment>64344</comment>
        <translation>Alarm - 3 wrong codes</translation>
    </message>
    <message>
        <source>Alarm MED  (z klaw.)</source>
        <comment>64345</comment>
        <translation>MED alarm  (keypad)</translation>
    </message>
    <message>
        <source>Alarm - sabotaż klawiatury</source>
        <comment>64346</comment>
        <translation>Alarm - keypad tamper</translation>
    </message>
    <message>
        <source>Koniec sabotażu klawiatury</source>
        <comment>64347</comment>
        <translation>Keypad tamper end</translation>
    </message>
    <message>
        <source>Awaria zasilania AC</source>
        <comment>64348</comment>
        <translation>AC power trouble</translation>
    </message>
    <message>
        <source>Koniec awarii zasilania AC</source>
        <comment>64349</comment>
        <translation>AC power trouble end</translation>
    </message>
    <message>
        <source>Awaria akumulatora</source>
        <comment>64350</comment>
        <translation>Battery trouble</translation>
    </message>
    <message>
        <source>Koniec awarii akumulatora</source>
        <comment>64351</comment>
        <translation>Battery trouble end</translation>
    </message>
    <message>
        <source>Uszkodzenie bezpiecznika</source>
        <comment>64352</comment>
        <translation>Fuse failure</translation>
    </message>
    <message>
        <source>Bezpiecznik sprawny</source>
        <comment>64353</comment>
        <translation>Fuse OK</translation>
    </message>
    <message>
        <source>Uszkodzenie syreny OUT1</source>
        <comment>64354</comment>
        <translation>Siren OUT1 failure</translation>
    </message>
    <message>
        <source>Syrena OUT1 sprawna</source>
        <comment>64355</comment>
        <translation>Siren OUT1 OK</translation>
    </message>
    <message>
        <source>Uszkodzenie szyny manipulatorów</source>
        <comment>64356</comment>
        <translation>Keypad bus failure</translation>
    </message>
    <message>
        <source>Szyna manip. sprawna</source>
        <comment>64357</comment>
        <translation>Keypad bus OK</translation>
    </message>
    <message>
        <source>Problemy z monitorowaniem </source>
        <comment>64358</comment>
        <translation>Monitoring problems </translation>
    </message>
    <message>
        <source>Monitorowanie sprawne</source>
        <comment>64359</comment>
        <translation>Monitoring OK</translation>
    </message>
    <message>
        <source>Program. zegara RTC</source>
        <comment>64360</comment>
        <translation>RTC clock programmed</translation>
    </message>
    <message>
        <source>Problem z zegarem RTC</source>
        <comment>64361</comment>
        <translation>RTC clock problem</translation>
    </message>
    <message>
        <source>Restart centrali</source>
        <comment>64362</comment>
        <translation>Panel restart</translation>
    </message>
    <message>
        <source>Wykonanie oddzwonienia</source>
        <comment>64363</comment>
        <translation>Call-back made</translation>
    </message>
    <message>
        <source>Pomyślny downloading</source>
        <comment>64364</comment>
        <translation>Downloading succeeded</translation>
    </message>
    <message>
        <source>Nieudany downloading</source>
        <comment>64365</comment>
        <translation>Downloading failed</translation>
    </message>
    <message>
        <source>Transmisja testowa</source>
        <comment>64366</comment>
        <translation>Test transmission</translation>
    </message>
    <message>
        <source>Start trybu serwisowego</source>
        <comment>64367</comment>
        <translation>Service mode start</translation>
    </message>
    <message>
        <source>Koniec trybu serwisowego</source>
        <comment>64368</comment>
        <translation>Service mode end</translation>
    </message>
    <message>
        <source>Problem z linią tel.</source>
        <comment>64369</comment>
        <translation>Phone line problem</translation>
    </message>
    <message>
        <source>Linia tel. sprawna</source>
        <comment>64370</comment>
        <translation>Phone line OK</translation>
    </message>
    <message>
        <source>Start fabryczny</source>
        <comment>64371</comment>
        <translation>Factory start</translation>
    </message>
    <message>
        <source>DOZÓR</source>
        <comment>64372</comment>
        <translation>WATCH</translation>
    </message>
    <message>
        <source>ZASILANIE</source>
        <comment>64373</comment>
        <translation>POWER</translation>
    </message>
    <message>
        <source>TELEFON</source>
        <comment>64374</comment>
        <translation>PHONE</translation>
    </message>
    <message>
        <source>&amp;Z</source>
        <comment>64375</comment>
        <translation>&amp;C</translation>
    </message>
    <message>
        <source>Połączenie z centralą zostało utracone - transmisję przerwano.</source>
        <comment>64385</comment>
        <translation>The connection with the panel was lost - transmission stopped.</translation>
    </message>
    <message>
        <source>Centrala nie potwierdziła ustawienia zegara.</source>
        <comment>64386</comment>
        <translation>The panel did not confirm the clock setting.</translation>
    </message>
    <message>
        <source>Zegar centrali nie został ustawiony.</source>
        <comment>64392</comment>
        <translation>The panel clock was not set.</translation>
    </message>
    <message>
        <source>Nazwy profilu „%1” nie da się zapisać w pliku modem.ini bez zmian. Wpisz inną nazwę.</source>
        <comment>64393</comment>
        <translation>The profile name “%1” cannot be saved in modem.ini unchanged. Enter another name.</translation>
    </message>
    <message>
        <source>Dane tej centrali odczytuje się przez jej własne połączenie: modem albo połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nic nie wysłano do centrali.</source>
        <comment>64394</comment>
        <translation>The data of this panel are read over its own connection: the modem or the local connection (Communication - Connect locally to...). Nothing was sent to the panel.</translation>
    </message>
    <message>
        <source>Dane do tej centrali zapisuje się przez jej własne połączenie: modem albo połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nic nie wysłano do centrali.</source>
        <comment>64395</comment>
        <translation>The data of this panel are written over its own connection: the modem or the local connection (Communication - Connect locally to...). Nothing was sent to the panel.</translation>
    </message>
    <message>
        <source>Pola „%1” nie da się zapisać w pliku modem.ini bez zmian. Popraw jego treść.</source>
        <comment>64396</comment>
        <translation>The field “%1” cannot be saved in modem.ini unchanged. Correct its text.</translation>
    </message>
    <message>
        <source>Polecenie resetu
Inicjalizacja, wiersz 1
Inicjalizacja, wiersz 2</source>
        <comment>64397</comment>
        <translation>Reset command
Initialisation, line 1
Initialisation, line 2</translation>
    </message>
    <message>
        <source>Tryb On-Line tej centrali działa przez jej własne połączenie: modem albo połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nie ma teraz takiego połączenia - najpierw połącz się z centralą.</source>
        <comment>64399</comment>
        <translation>The On-Line mode of this panel works over its own connection: the modem or the local connection (Communication - Connect locally to...). There is no such connection now - connect to the panel first.</translation>
    </message>
    <message>
        <source>&amp;Plik</source>
        <comment>64400</comment>
        <translation>&amp;File</translation>
    </message>
    <message>
        <source>Otwórz...</source>
        <comment>64401</comment>
        <translation>Open...</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <comment>64402</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Zapisz jako...</source>
        <comment>64403</comment>
        <translation>Save as...</translation>
    </message>
    <message>
        <source>Nowy</source>
        <comment>64404</comment>
        <translation>New</translation>
    </message>
    <message>
        <source>Konfiguracja</source>
        <comment>64405</comment>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Zmiana hasła</source>
        <comment>64406</comment>
        <translation>Change password</translation>
    </message>
    <message>
        <source>Użytkownicy programu</source>
        <comment>64407</comment>
        <translation>Program users</translation>
    </message>
    <message>
        <source>Importuj dane DOS</source>
        <comment>64408</comment>
        <translation>Import DOS data</translation>
    </message>
    <message>
        <source>Wyjście z programu</source>
        <comment>64409</comment>
        <translation>Exit</translation>
    </message>
    <message>
        <source>&amp;Centrala</source>
        <comment>64410</comment>
        <translation>&amp;Panel</translation>
    </message>
    <message>
        <source>Dane</source>
        <comment>64411</comment>
        <translation>Data</translation>
    </message>
    <message>
        <source>Zdarzenia</source>
        <comment>64412</comment>
        <translation>Events</translation>
    </message>
    <message>
        <source>&amp;Komunikacja</source>
        <comment>64413</comment>
        <translation>&amp;Communication</translation>
    </message>
    <message>
        <source>RS-232</source>
        <comment>64414</comment>
        <translation>RS-232</translation>
    </message>
    <message>
        <source>Połącz lokalnie z...</source>
        <comment>64415</comment>
        <translation>Connect locally to...</translation>
    </message>
    <message>
        <source>KV10 (RS-232, bez użycia manipulatora)</source>
        <comment>64416</comment>
        <translation>KV10 (RS-232, without a keypad)</translation>
    </message>
    <message>
        <source>KV6 - RS232(TTL)</source>
        <comment>64417</comment>
        <translation>KV6 - RS232(TTL)</translation>
    </message>
    <message>
        <source>KV5 - RS232(TTL)</source>
        <comment>64418</comment>
        <translation>KV5 - RS232(TTL)</translation>
    </message>
    <message>
        <source>Zakończ komunikację      </source>
        <comment>64419</comment>
        <translation>End communication      </translation>
    </message>
    <message>
        <source>Odczyt</source>
        <comment>64420</comment>
        <translation>Read</translation>
    </message>
    <message>
        <source>Zapis</source>
        <comment>64421</comment>
        <translation>Write</translation>
    </message>
    <message>
        <source>Odczyt zdarzeń</source>
        <comment>64422</comment>
        <translation>Read events</translation>
    </message>
    <message>
        <source>On-Line</source>
        <comment>64423</comment>
        <translation>On-Line</translation>
    </message>
    <message>
        <source>P&amp;omoc</source>
        <comment>64424</comment>
        <translation>&amp;Help</translation>
    </message>
    <message>
        <source>O programie...</source>
        <comment>64425</comment>
        <translation>About...</translation>
    </message>
    <message>
        <source>Sterownik radiowy VO-2D/RU-4D/WQ-4K</source>
        <comment>64426</comment>
        <translation>Radio controller VO-2D/RU-4D/WQ-4K</translation>
    </message>
    <message>
        <source>Moduł GSM</source>
        <comment>64427</comment>
        <translation>GSM module</translation>
    </message>
    <message>
        <source>Kontroler Systemu Bezprzewodowego</source>
        <comment>64428</comment>
        <translation>Wireless System Controller</translation>
    </message>
    <message>
        <source>Dane centrali alarmowej</source>
        <comment>64429</comment>
        <translation>Alarm panel data</translation>
    </message>
    <message>
        <source>Przerwij transmisję</source>
        <comment>64430</comment>
        <translation>Stop transmission</translation>
    </message>
    <message>
        <source>Tryb ON-LINE</source>
        <comment>64431</comment>
        <translation>ON-LINE mode</translation>
    </message>
    <message>
        <source>Modem</source>
        <comment>64432</comment>
        <translation>Modem</translation>
    </message>
    <message>
        <source>Otwórz plik danych</source>
        <comment>64433</comment>
        <translation>Open data file</translation>
    </message>
    <message>
        <source>Dane centrali alarmowej</source>
        <comment>64434</comment>
        <translation>Alarm panel data</translation>
    </message>
    <message>
        <source>Dane</source>
        <comment>64435</comment>
        <translation>Data</translation>
    </message>
    <message>
        <source>Czy na pewno chcesz zamknąć program </source>
        <comment>64436</comment>
        <translation>Do you really want to close the program </translation>
    </message>
    <message>
        <source>Zapisać odczytane dane na dysku? </source>
        <comment>64437</comment>
        <translation>Save the read data to disk? </translation>
    </message>
    <message>
        <source>Wydruki</source>
        <comment>64438</comment>
        <translation>Printouts</translation>
    </message>
    <message>
        <source>10V</source>
        <comment>64439</comment>
        <translation>10V</translation>
    </message>
    <message>
        <source>6V</source>
        <comment>64440</comment>
        <translation>6V</translation>
    </message>
    <message>
        <source>Moduł GSM</source>
        <comment>64441</comment>
        <translation>GSM module</translation>
    </message>
    <message>
        <source>Program do obsługi serwisowej&#13;central alarmowych VELMO KV5, KV6, KV10&#13;oraz urządzeń: CMX4, CMX-LT, ZEFA, WR/WQ</source>
        <comment>64445</comment>
        <translation>Service program&#13;for VELMO alarm panels KV5, KV6, KV10&#13;and devices: CMX4, CMX-LT, ZEFA, WR/WQ</translation>
    </message>
    <message>
        <source>Wersja: </source>
        <comment>64446</comment>
        <translation>Version: </translation>
    </message>
    <message>
        <source>Programm</source>
        <comment>64447</comment>
        <translation>Programm</translation>
    </message>
    <message>
        <source>läuft bereits</source>
        <comment>64448</comment>
        <translation>läuft bereits</translation>
    </message>
    <message>
        <source>Hasło programu</source>
        <comment>64450</comment>
        <translation>Program password</translation>
    </message>
    <message>
        <source>Wpisz hasło:</source>
        <comment>64451</comment>
        <translation>Enter the password:</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>64452</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Hasło domyślne</source>
        <comment>64453</comment>
        <translation>Default password</translation>
    </message>
    <message>
        <source>Witam użytkownika:</source>
        <comment>64454</comment>
        <translation>Welcome, user:</translation>
    </message>
    <message>
        <source>Użytkownik Główny</source>
        <comment>64455</comment>
        <translation>Main User</translation>
    </message>
    <message>
        <source>Nowe Hasło:</source>
        <comment>64456</comment>
        <translation>New password:</translation>
    </message>
    <message>
        <source>Jeszcze raz:</source>
        <comment>64457</comment>
        <translation>Once again:</translation>
    </message>
    <message>
        <source>Zmieniono hasło.</source>
        <comment>64458</comment>
        <translation>Password changed.</translation>
    </message>
    <message>
        <source>Użytkownik: </source>
        <comment>64459</comment>
        <translation>User: </translation>
    </message>
    <message>
        <source>Nie zmieniono hasła.</source>
        <comment>64460</comment>
        <translation>Password not changed.</translation>
    </message>
    <message>
        <source>Użytkownicy programu</source>
        <comment>64465</comment>
        <translation>Program users</translation>
    </message>
    <message>
        <source>Hasło:</source>
        <comment>64466</comment>
        <translation>Password:</translation>
    </message>
    <message>
        <source>Uprawnienia użytkownika</source>
        <comment>64467</comment>
        <translation>User rights</translation>
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <comment>64468</comment>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>Użytkownik:</source>
        <comment>64469</comment>
        <translation>User:</translation>
    </message>
    <message>
        <source>Hasło musi mieć co najmniej 3 znaki.</source>
        <comment>64470</comment>
        <translation>The password must have at least 3 characters.</translation>
    </message>
    <message>
        <source>dostęp do haseł komunikacji</source>
        <comment>64471</comment>
        <translation>access to communication passwords</translation>
    </message>
    <message>
        <source>odczyt danych z centrali</source>
        <comment>64472</comment>
        <translation>read data from the panel</translation>
    </message>
    <message>
        <source>zapis/odczyt danych centrali</source>
        <comment>64473</comment>
        <translation>write/read panel data</translation>
    </message>
    <message>
        <source>odczyt pamięci zdarzeń</source>
        <comment>64474</comment>
        <translation>read the event memory</translation>
    </message>
    <message>
        <source>łączność telefoniczna</source>
        <comment>64475</comment>
        <translation>telephone link</translation>
    </message>
    <message>
        <source>zapis danych na dysk</source>
        <comment>64476</comment>
        <translation>save data to disk</translation>
    </message>
    <message>
        <source>konfigurowanie portów i modemu</source>
        <comment>64477</comment>
        <translation>configure ports and modem</translation>
    </message>
    <message>
        <source>Kasuj zdarzenia w KV5</source>
        <comment>64480</comment>
        <translation>Clear events in KV5</translation>
    </message>
    <message>
        <source>Kasuje pamięć zdarzeń! </source>
        <comment>64481</comment>
        <translation>Clears the event memory! </translation>
    </message>
    <message>
        <source>Nie otwarto pliku </source>
        <comment>64482</comment>
        <translation>File not opened </translation>
    </message>
    <message>
        <source>Manipulator KV5</source>
        <comment>64483</comment>
        <translation>KV5 keypad</translation>
    </message>
    <message>
        <source>PROGRAM</source>
        <comment>64486</comment>
        <translation>PROGRAM</translation>
    </message>
    <message>
        <source>SYSTEM</source>
        <comment>64487</comment>
        <translation>SYSTEM</translation>
    </message>
    <message>
        <source>pamięć awarii</source>
        <comment>64489</comment>
        <translation>trouble memory</translation>
    </message>
    <message>
        <source>Awaria bezpiecznika wyjścia OUT1</source>
        <comment>64490</comment>
        <translation>OUT1 output fuse trouble</translation>
    </message>
    <message>
        <source>Awaria bezpiecznika wyjścia AUX.</source>
        <comment>64491</comment>
        <translation>AUX. output fuse trouble</translation>
    </message>
    <message>
        <source>Problem z pamięcią PCF</source>
        <comment>64492</comment>
        <translation>PCF memory problem</translation>
    </message>
    <message>
        <source>Problem DWNL</source>
        <comment>64493</comment>
        <translation>DWNL problem</translation>
    </message>
    <message>
        <source>Brak obecności manipulatora</source>
        <comment>64494</comment>
        <translation>Keypad not present</translation>
    </message>
    <message>
        <source>Problem z monitorowaniem - brak potwierdzeń</source>
        <comment>64495</comment>
        <translation>Monitoring problem - no acknowledgements</translation>
    </message>
    <message>
        <source>Brak sygn. centrali tel./brak zgł. stacji mon.</source>
        <comment>64496</comment>
        <translation>No tel. exchange signal/no mon. station answer</translation>
    </message>
    <message>
        <source>Konwertuj do wersji +</source>
        <comment>64497</comment>
        <translation>Convert to version +</translation>
    </message>
    <message>
        <source>Konwertuj do wersji -</source>
        <comment>64498</comment>
        <translation>Convert to version -</translation>
    </message>
    <message>
        <source>Identyfikatory:</source>
        <comment>64499</comment>
        <translation>Identifiers:</translation>
    </message>
    <message>
        <source>Nie można zapisać ustawień programu w pliku </source>
        <comment>64515</comment>
        <translation>The program settings cannot be saved in the file </translation>
    </message>
    <message>
        <source>Zapisana lista użytkowników programu jest uszkodzona.</source>
        <comment>64516</comment>
        <translation>The stored list of program users is damaged.</translation>
    </message>
    <message>
        <source>Do czasu jej odtworzenia obowiązuje tylko Użytkownik Główny z hasłem domyślnym; pliki danych zapisane jego hasłem nie otworzą się.</source>
        <comment>64517</comment>
        <translation>Until it is restored only the Main User with the default password is valid; data files saved with its password will not open.</translation>
    </message>
    <message>
        <source>Uszkodzoną listę zachowano jako wartość DataDamaged w pliku </source>
        <comment>64518</comment>
        <translation>The damaged list was kept as the value DataDamaged in the file </translation>
    </message>
    <message>
        <source>Uszkodzonej listy nie udało się zachować; nie zostanie zastąpiona.</source>
        <comment>64519</comment>
        <translation>The damaged list could not be kept; it will not be replaced.</translation>
    </message>
    <message>
        <source>Pomoc</source>
        <comment>64520</comment>
        <translation>Help</translation>
    </message>
    <message>
        <source>Spis treści</source>
        <comment>64521</comment>
        <translation>Contents</translation>
    </message>
    <message>
        <source>Wstecz</source>
        <comment>64522</comment>
        <translation>Back</translation>
    </message>
    <message>
        <source>Dalej</source>
        <comment>64523</comment>
        <translation>Forward</translation>
    </message>
    <message>
        <source>Nie można otworzyć pliku pomocy:</source>
        <comment>64524</comment>
        <translation>Cannot open the help file:</translation>
    </message>
    <message>
        <source>Przerwij</source>
        <comment>64525</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Odcz. zd.</source>
        <comment>64526</comment>
        <translation>Rd. ev.</translation>
    </message>
    <message>
        <source>Konf.</source>
        <comment>64527</comment>
        <translation>Conf.</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64528</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Wyjście</source>
        <comment>64529</comment>
        <translation>Exit</translation>
    </message>
    <message>
        <source>HEX</source>
        <comment>64530</comment>
        <translation>HEX</translation>
    </message>
    <message>
        <source>Testy</source>
        <comment>64531</comment>
        <translation>Tests</translation>
    </message>
    <message>
        <source>Zastąpić istniejący plik</source>
        <comment>64536</comment>
        <translation>Replace the existing file</translation>
    </message>
    <message>
        <source>Czekam na przekazanie wydruku „%1” do drukarki %2...</source>
        <comment>64537</comment>
        <translation>Waiting for the printout "%1" to be handed over to the printer %2...</translation>
    </message>
    <message>
        <source>Konwertuj wersję danych do KV10V</source>
        <comment>64541</comment>
        <translation>Convert the data version to KV10V</translation>
    </message>
    <message>
        <source> plików</source>
        <comment>64542</comment>
        <translation> files</translation>
    </message>
    <message>
        <source>Przepisano </source>
        <comment>64543</comment>
        <translation>Imported </translation>
    </message>
    <message>
        <source>Katalog danych systemów alarmowych:</source>
        <comment>64544</comment>
        <translation>Alarm systems data folder:</translation>
    </message>
    <message>
        <source>Otwarcie pliku nie jest możliwe.</source>
        <comment>64545</comment>
        <translation>The file cannot be opened.</translation>
    </message>
    <message>
        <source>PROGRAM NIE OBSŁUGUJE TEJ WERSJI CENTRALI</source>
        <comment>64546</comment>
        <translation>THE PROGRAM DOES NOT SUPPORT THIS PANEL VERSION</translation>
    </message>
    <message>
        <source>w wersji </source>
        <comment>64547</comment>
        <translation>version </translation>
    </message>
    <message>
        <source>Plik zawiera dane centrali alarmowej </source>
        <comment>64548</comment>
        <translation>The file holds the data of alarm panel </translation>
    </message>
    <message>
        <source>Dane KV5/6/10</source>
        <comment>64549</comment>
        <translation>KV5/6/10 data</translation>
    </message>
    <message>
        <source>Zdarzenia</source>
        <comment>64550</comment>
        <translation>Events</translation>
    </message>
    <message>
        <source>Lista zdarzeń : wszystkie zdarzenia</source>
        <comment>64551</comment>
        <translation>Event list : all events</translation>
    </message>
    <message>
        <source>Wybierz</source>
        <comment>64552</comment>
        <translation>Select</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64553</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Data</source>
        <comment>64554</comment>
        <translation>Date</translation>
    </message>
    <message>
        <source>Czas</source>
        <comment>64555</comment>
        <translation>Time</translation>
    </message>
    <message>
        <source>Zdarzenia:</source>
        <comment>64556</comment>
        <translation>Events:</translation>
    </message>
    <message>
        <source>NIECIĄGŁOŚĆ PAMIĘCI ZDARZEŃ </source>
        <comment>64557</comment>
        <translation>EVENT MEMORY DISCONTINUITY </translation>
    </message>
    <message>
        <source>Pamięć zdarzeń centrali jest pusta lub skasowana - nie zapisano zdarzeń.</source>
        <comment>64558</comment>
        <translation>The panel's event memory is empty or cleared - no events saved.</translation>
    </message>
    <message>
        <source>Nie można zapisać pliku zdarzeń: </source>
        <comment>64559</comment>
        <translation>The event file cannot be saved: </translation>
    </message>
    <message>
        <source>Typy zdarzeń</source>
        <comment>64560</comment>
        <translation>Event types</translation>
    </message>
    <message>
        <source>Alarmy</source>
        <comment>64561</comment>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>załączenie i wył. czuwań</source>
        <comment>64562</comment>
        <translation>arming and disarming</translation>
    </message>
    <message>
        <source>diagnostyka (awarie/restarty)</source>
        <comment>64563</comment>
        <translation>diagnostics (troubles/restarts)</translation>
    </message>
    <message>
        <source>obchody wartowników</source>
        <comment>64564</comment>
        <translation>guard rounds</translation>
    </message>
    <message>
        <source>użyte funkcje</source>
        <comment>64565</comment>
        <translation>functions used</translation>
    </message>
    <message>
        <source>zdarzenia systemowe</source>
        <comment>64566</comment>
        <translation>system events</translation>
    </message>
    <message>
        <source>Od dnia:</source>
        <comment>64567</comment>
        <translation>From:</translation>
    </message>
    <message>
        <source>Do dnia:</source>
        <comment>64568</comment>
        <translation>To:</translation>
    </message>
    <message>
        <source>Tylko</source>
        <comment>64569</comment>
        <translation>Only</translation>
    </message>
    <message>
        <source>Oraz</source>
        <comment>64570</comment>
        <translation>And</translation>
    </message>
    <message>
        <source>Oprócz</source>
        <comment>64571</comment>
        <translation>Except</translation>
    </message>
    <message>
        <source> zawierające tekst: </source>
        <comment>64572</comment>
        <translation> containing the text: </translation>
    </message>
    <message>
        <source>zawierających tekst:</source>
        <comment>64573</comment>
        <translation>containing the text:</translation>
    </message>
    <message>
        <source>W&amp;ybierz</source>
        <comment>64574</comment>
        <translation>S&amp;elect</translation>
    </message>
    <message>
        <source>&amp;Wszystkie</source>
        <comment>64575</comment>
        <translation>&amp;All</translation>
    </message>
    <message>
        <source>&amp;Anuluj</source>
        <comment>64576</comment>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>Zdarzenia wybrane: </source>
        <comment>64577</comment>
        <translation>Selected events: </translation>
    </message>
    <message>
        <source>w okresie: </source>
        <comment>64578</comment>
        <translation>in the period: </translation>
    </message>
    <message>
        <source>Wprowadzono niepoprawną datę: "od dnia" lub "do dnia".</source>
        <comment>64579</comment>
        <translation>An invalid date was entered: "from" or "to".</translation>
    </message>
    <message>
        <source> zawierające tekst: "</source>
        <comment>64580</comment>
        <translation> containing the text: "</translation>
    </message>
    <message>
        <source> zawierających tekst: "</source>
        <comment>64581</comment>
        <translation> containing the text: "</translation>
    </message>
    <message>
        <source>Serwer wydruku nie przyjął wydruku - wydruk zostanie zapisany do pliku PDF. Odpowiedź serwera: </source>
        <comment>64582</comment>
        <translation>The print server did not accept the printout - the printout will be saved to a PDF file. The server's answer: </translation>
    </message>
    <message>
        <source>Liczba kopii:</source>
        <comment>64583</comment>
        <translation>Copies:</translation>
    </message>
    <message>
        <source>Wszystkie strony</source>
        <comment>64584</comment>
        <translation>All pages</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64585</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64586</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>System alarmowy:</source>
        <comment>64587</comment>
        <translation>Alarm system:</translation>
    </message>
    <message>
        <source>Data wydruku:</source>
        <comment>64588</comment>
        <translation>Print date:</translation>
    </message>
    <message>
        <source>Strona: </source>
        <comment>64589</comment>
        <translation>Page: </translation>
    </message>
    <message>
        <source>Brak drukarki w systemie - wydruk zostanie zapisany do pliku PDF.</source>
        <comment>64590</comment>
        <translation>No printer in the system - the printout will be saved to a PDF file.</translation>
    </message>
    <message>
        <source>Dokument PDF|*.pdf</source>
        <comment>64591</comment>
        <translation>PDF document|*.pdf</translation>
    </message>
    <message>
        <source>Nie można rozpocząć wydruku: </source>
        <comment>64592</comment>
        <translation>The printout cannot be started: </translation>
    </message>
    <message>
        <source>Podgląd wydruku</source>
        <comment>64593</comment>
        <translation>Print preview</translation>
    </message>
    <message>
        <source>Do pliku PDF...</source>
        <comment>64594</comment>
        <translation>To PDF file...</translation>
    </message>
    <message>
        <source>Serwer wydruku nie odpowiada - wydruk zostanie zapisany do pliku PDF.</source>
        <comment>64595</comment>
        <translation>The print server does not answer - the printout will be saved to a PDF file.</translation>
    </message>
    <message>
        <source>Serwer wydruku jeszcze nie odpowiedział - wydruk zostanie zapisany do pliku PDF.</source>
        <comment>64596</comment>
        <translation>The print server has not answered yet - the printout will be saved to a PDF file.</translation>
    </message>
    <message>
        <source>Przekazywanie wydruku do drukarki: </source>
        <comment>64597</comment>
        <translation>Handing the printout over to the printer: </translation>
    </message>
    <message>
        <source>Brak składnika drukowania - wydruk zostanie zapisany do pliku PDF. Brak pliku: </source>
        <comment>64598</comment>
        <translation>The printing component is missing - the printout will be saved to a PDF file. Missing file: </translation>
    </message>
    <message>
        <source>Zapisz wydruk do pliku PDF</source>
        <comment>64599</comment>
        <translation>Save the printout to a PDF file</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64600</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Drukarka:</source>
        <comment>64601</comment>
        <translation>Printer:</translation>
    </message>
    <message>
        <source>Właściwości</source>
        <comment>64602</comment>
        <translation>Properties</translation>
    </message>
    <message>
        <source>Wydruk do pliku tekstowego</source>
        <comment>64603</comment>
        <translation>Print to a text file</translation>
    </message>
    <message>
        <source>Zdarzenia:</source>
        <comment>64604</comment>
        <translation>Events:</translation>
    </message>
    <message>
        <source>Zakres wydruku:</source>
        <comment>64605</comment>
        <translation>Print range:</translation>
    </message>
    <message>
        <source>Wszystko</source>
        <comment>64606</comment>
        <translation>All</translation>
    </message>
    <message>
        <source>Stron:</source>
        <comment>64607</comment>
        <translation>Pages:</translation>
    </message>
    <message>
        <source>Zaznaczenie</source>
        <comment>64608</comment>
        <translation>Selection</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64609</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64610</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Plik tekstowy|*.txt</source>
        <comment>64611</comment>
        <translation>Text file|*.txt</translation>
    </message>
    <message>
        <source>(zdarzenia: </source>
        <comment>64612</comment>
        <translation>(events: </translation>
    </message>
    <message>
        <source>(zdarzeń: </source>
        <comment>64613</comment>
        <translation>(events: </translation>
    </message>
    <message>
        <source>  Nr Data   Godz.     Zdarzenie                      </source>
        <comment>64614</comment>
        <translation>  No Date   Time      Event msg                      </translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <comment>64615</comment>
        <translation>Details</translation>
    </message>
    <message>
        <source>- KONIEC WYDRUKU -</source>
        <comment>64616</comment>
        <translation>- END OF PRINTOUT -</translation>
    </message>
    <message>
        <source>Tovra10 - wydruk listy zdarzeń</source>
        <comment>64617</comment>
        <translation>Tovra10 - event list printout</translation>
    </message>
    <message>
        <source>Wydruk zdarzeń obiektu: </source>
        <comment>64618</comment>
        <translation>Events of the site: </translation>
    </message>
    <message>
        <source>Data wydruku: </source>
        <comment>64619</comment>
        <translation>Print date: </translation>
    </message>
    <message>
        <source>System alarmowy:</source>
        <comment>64620</comment>
        <translation>Alarm system:</translation>
    </message>
    <message>
        <source>Data wydruku:</source>
        <comment>64621</comment>
        <translation>Print date:</translation>
    </message>
    <message>
        <source>Strona: </source>
        <comment>64622</comment>
        <translation>Page: </translation>
    </message>
    <message>
        <source>Nie można zapisać pliku: </source>
        <comment>64623</comment>
        <translation>The file cannot be saved: </translation>
    </message>
    <message>
        <source>(brak drukarki - wydruk do pliku PDF)</source>
        <comment>64624</comment>
        <translation>(no printer - printout to a PDF file)</translation>
    </message>
    <message>
        <source>Strony od:</source>
        <comment>64625</comment>
        <translation>Pages from:</translation>
    </message>
    <message>
        <source>do:</source>
        <comment>64626</comment>
        <translation>to:</translation>
    </message>
    <message>
        <source>(domyślna)</source>
        <comment>64627</comment>
        <translation>(default)</translation>
    </message>
    <message>
        <source>(wstrzymana)</source>
        <comment>64628</comment>
        <translation>(stopped)</translation>
    </message>
    <message>
        <source> z </source>
        <comment>64629</comment>
        <translation> of </translation>
    </message>
    <message>
        <source>Wydruki</source>
        <comment>64630</comment>
        <translation>Printouts</translation>
    </message>
    <message>
        <source>Informacje</source>
        <comment>64631</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Opcje</source>
        <comment>64632</comment>
        <translation>Options</translation>
    </message>
    <message>
        <source>Strefy</source>
        <comment>64633</comment>
        <translation>Partitions</translation>
    </message>
    <message>
        <source>Manipulatory LCD</source>
        <comment>64634</comment>
        <translation>LCD keypads</translation>
    </message>
    <message>
        <source>Wejścia</source>
        <comment>64635</comment>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>Wyjścia</source>
        <comment>64636</comment>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>Monitorowanie</source>
        <comment>64637</comment>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>Powiadamianie telefoniczne</source>
        <comment>64638</comment>
        <translation>Telephone notification</translation>
    </message>
    <message>
        <source>Nazwy</source>
        <comment>64639</comment>
        <translation>Names</translation>
    </message>
    <message>
        <source>Wybierz</source>
        <comment>64640</comment>
        <translation>Select</translation>
    </message>
    <message>
        <source>Drukuj</source>
        <comment>64641</comment>
        <translation>Print</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64642</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Dane</source>
        <comment>64643</comment>
        <translation>Data</translation>
    </message>
    <message>
        <source>Zapisać dane bez zabezpieczenia do plików Data.BIN i BinData.BIN?</source>
        <comment>64644</comment>
        <translation>Save the data without protection to the files Data.BIN and BinData.BIN?</translation>
    </message>
    <message>
        <source>Skasować pamięć zdarzeń centrali?</source>
        <comment>64645</comment>
        <translation>Clear the panel's event memory?</translation>
    </message>
    <message>
        <source>Nie zaznaczono żadnej części wydruku.</source>
        <comment>64646</comment>
        <translation>No part of the printout was selected.</translation>
    </message>
    <message>
        <source>Dla bieżących danych nie ma takiego wydruku.</source>
        <comment>64647</comment>
        <translation>There is no such printout for the current data.</translation>
    </message>
    <message>
        <source>Wydruk „%1” jest jeszcze przekazywany do drukarki %2.&#13;Tak - zaczekać na jego przekazanie, Nie - zapisać go do pliku PDF, Anuluj - porzucić wydruk.</source>
        <comment>64648</comment>
        <translation>The printout "%1" is still being handed over to the printer %2.&#13;Yes - wait for it, No - save it to a PDF file, Cancel - drop the printout.</translation>
    </message>
    <message>
        <source>Wydruk „%1” nie został przekazany do drukarki %2 przed zamknięciem programu - zapisano go w pliku %3</source>
        <comment>64649</comment>
        <translation>The printout "%1" was not handed over to the printer %2 before the program ended - it was saved in the file %3</translation>
    </message>
    <message>
        <source> niedostępny lub już w użyciu!</source>
        <comment>64650</comment>
        <translation> not available or already in use!</translation>
    </message>
    <message>
        <source>Port:</source>
        <comment>64651</comment>
        <translation>Port:</translation>
    </message>
    <message>
        <source>Centrala alarmowa nie odpowiada.</source>
        <comment>64652</comment>
        <translation>The alarm panel does not respond.</translation>
    </message>
    <message>
        <source>Przed odczytem zdarzeń zapisz dane centrali na dysku!</source>
        <comment>64653</comment>
        <translation>Before reading events save the panel data to disk!</translation>
    </message>
    <message>
        <source>Przerwano transmisję.</source>
        <comment>64654</comment>
        <translation>Transmission stopped.</translation>
    </message>
    <message>
        <source>Konfiguracja</source>
        <comment>64655</comment>
        <translation>Configuration</translation>
    </message>
    <message>
        <source>Port RS-232</source>
        <comment>64656</comment>
        <translation>RS-232 port</translation>
    </message>
    <message>
        <source>Modem</source>
        <comment>64657</comment>
        <translation>Modem</translation>
    </message>
    <message>
        <source>Katalog danych</source>
        <comment>64658</comment>
        <translation>Data folder</translation>
    </message>
    <message>
        <source>Port</source>
        <comment>64659</comment>
        <translation>Port</translation>
    </message>
    <message>
        <source>&amp;Baud Rate</source>
        <comment>64660</comment>
        <translation>&amp;Baud Rate</translation>
    </message>
    <message>
        <source>&amp;Data Size</source>
        <comment>64661</comment>
        <translation>&amp;Data Size</translation>
    </message>
    <message>
        <source>St&amp;op Bits</source>
        <comment>64662</comment>
        <translation>St&amp;op Bits</translation>
    </message>
    <message>
        <source>&amp;Parity</source>
        <comment>64663</comment>
        <translation>&amp;Parity</translation>
    </message>
    <message>
        <source>Urządzenia portów (pusty: domyślne)</source>
        <comment>64664</comment>
        <translation>Port devices (empty: defaults)</translation>
    </message>
    <message>
        <source>Szczegóły</source>
        <comment>64665</comment>
        <translation>Details</translation>
    </message>
    <message>
        <source>Wybieranie</source>
        <comment>64666</comment>
        <translation>Dialling</translation>
    </message>
    <message>
        <source>Tonowe</source>
        <comment>64667</comment>
        <translation>Tone</translation>
    </message>
    <message>
        <source>Impulsowe</source>
        <comment>64668</comment>
        <translation>Pulse</translation>
    </message>
    <message>
        <source>Kontroluj sygnały centrali tel.</source>
        <comment>64669</comment>
        <translation>Check the exchange signals</translation>
    </message>
    <message>
        <source>Głośnik</source>
        <comment>64670</comment>
        <translation>Speaker</translation>
    </message>
    <message>
        <source>W&amp;yłączony</source>
        <comment>64671</comment>
        <translation>O&amp;ff</translation>
    </message>
    <message>
        <source>&amp;Auto</source>
        <comment>64672</comment>
        <translation>&amp;Auto</translation>
    </message>
    <message>
        <source>&amp;Włączony</source>
        <comment>64673</comment>
        <translation>O&amp;n</translation>
    </message>
    <message>
        <source>Głośność:</source>
        <comment>64674</comment>
        <translation>Volume:</translation>
    </message>
    <message>
        <source>Odpowiadanie</source>
        <comment>64675</comment>
        <translation>Answering</translation>
    </message>
    <message>
        <source>&amp;Po </source>
        <comment>64676</comment>
        <translation>&amp;After </translation>
    </message>
    <message>
        <source>dzwonkach</source>
        <comment>64677</comment>
        <translation>rings</translation>
    </message>
    <message>
        <source>&amp;Ręczne</source>
        <comment>64678</comment>
        <translation>&amp;Manual</translation>
    </message>
    <message>
        <source>&amp;Sterowanie</source>
        <comment>64679</comment>
        <translation>&amp;Control</translation>
    </message>
    <message>
        <source>Automatyczne</source>
        <comment>64680</comment>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>Ręczne</source>
        <comment>64681</comment>
        <translation>Manual</translation>
    </message>
    <message>
        <source>Niepoprawna nazwa katalogu danych: </source>
        <comment>64682</comment>
        <translation>Invalid data folder name: </translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>64683</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>Modem:</source>
        <comment>64684</comment>
        <translation>Modem:</translation>
    </message>
    <message>
        <source>Połącz z KV10</source>
        <comment>64685</comment>
        <translation>Connect to KV10</translation>
    </message>
    <message>
        <source>KV6 - RS232</source>
        <comment>64686</comment>
        <translation>KV6 - RS232</translation>
    </message>
    <message>
        <source>brak urządzenia o tej nazwie</source>
        <comment>64687</comment>
        <translation>no device of this name</translation>
    </message>
    <message>
        <source>Zdarzenia tej centrali odczytuje się przez jej własne połączenie: modem albo połączenie lokalne (Komunikacja - Połącz lokalnie z...). Nic nie wysłano do centrali.</source>
        <comment>64688</comment>
        <translation>The events of this panel are read over its own connection: the modem or the local connection (Communication - Connect locally to...). Nothing was sent to the panel.</translation>
    </message>
    <message>
        <source>Port %1 nie jest otwarty - nic nie wysłano do centrali.&#13;Otwórz port poleceniem Komunikacja - RS-232 albo kliknięciem lampki portu.</source>
        <comment>64689</comment>
        <translation>Port %1 is not open - nothing was sent to the panel.&#13;Open the port with Communication - RS-232 or by clicking the port lamp.</translation>
    </message>
    <message>
        <source>Błędy transmisji (TX) - odczyt przerwano.</source>
        <comment>64690</comment>
        <translation>Transmission errors (TX) - read stopped.</translation>
    </message>
    <message>
        <source>Błędy transmisji (RX) - odczyt przerwano.</source>
        <comment>64691</comment>
        <translation>Transmission errors (RX) - read stopped.</translation>
    </message>
    <message>
        <source>Błędy transmisji</source>
        <comment>64692</comment>
        <translation>Transmission errors</translation>
    </message>
    <message>
        <source>Błędny numer bloku do odczytu.</source>
        <comment>64693</comment>
        <translation>Wrong block number to read.</translation>
    </message>
    <message>
        <source>Błędny numer bloku do zapisu.</source>
        <comment>64694</comment>
        <translation>Wrong block number to write.</translation>
    </message>
    <message>
        <source>Wersja danych różni się od aktualnej wersji centrali.</source>
        <comment>64695</comment>
        <translation>The data version differs from the panel's current version.</translation>
    </message>
    <message>
        <source>Zapis niemożliwy.</source>
        <comment>64696</comment>
        <translation>Write not possible.</translation>
    </message>
    <message>
        <source>Odczytano dane centrali.</source>
        <comment>64697</comment>
        <translation>Panel data read.</translation>
    </message>
    <message>
        <source>Zapisano dane.</source>
        <comment>64698</comment>
        <translation>Data written.</translation>
    </message>
    <message>
        <source>Odczytano listę zdarzeń centrali.</source>
        <comment>64699</comment>
        <translation>The panel's event list has been read.</translation>
    </message>
    <message>
        <source>Centrala podała nieznany typ danych - odczyt przerwano.</source>
        <comment>64700</comment>
        <translation>The panel reported an unknown data type - read stopped.</translation>
    </message>
    <message>
        <source>1)Połącz port komputera z centralą KV6</source>
        <comment>64701</comment>
        <translation>1)Connect the computer port to the KV6 panel</translation>
    </message>
    <message>
        <source>2)Uruchom funkcję serwisową FS112.</source>
        <comment>64702</comment>
        <translation>2)Start the service function FS112.</translation>
    </message>
    <message>
        <source> Wyłącz zasilanie sieciowe centrali.</source>
        <comment>64703</comment>
        <translation> Switch off the panel's mains power.</translation>
    </message>
    <message>
        <source> Odłącz akumulator.</source>
        <comment>64704</comment>
        <translation> Disconnect the battery.</translation>
    </message>
    <message>
        <source> Załóż zworkę na kołki RESET</source>
        <comment>64705</comment>
        <translation> Fit the jumper on the RESET pins</translation>
    </message>
    <message>
        <source>Potwierdź klawiszem OK</source>
        <comment>64706</comment>
        <translation>Confirm with the OK key</translation>
    </message>
    <message>
        <source>Załącz zasilanie centrali</source>
        <comment>64707</comment>
        <translation>Switch on the panel's power</translation>
    </message>
    <message>
        <source>Oczekiwanie na sygnał central...</source>
        <comment>64708</comment>
        <translation>Waiting for the panel's signal...</translation>
    </message>
    <message>
        <source>Jest sygnał.</source>
        <comment>64709</comment>
        <translation>Signal received.</translation>
    </message>
    <message>
        <source>Zdejmij zworkę z kołków RESET</source>
        <comment>64710</comment>
        <translation>Remove the jumper from the RESET pins</translation>
    </message>
    <message>
        <source>Połączono z KV10.</source>
        <comment>64711</comment>
        <translation>Connected to KV10.</translation>
    </message>
    <message>
        <source>Port: </source>
        <comment>64712</comment>
        <translation>Port: </translation>
    </message>
    <message>
        <source>OK</source>
        <comment>64713</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64714</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Uruchom funkcję serwisową </source>
        <comment>64715</comment>
        <translation>Start the service function </translation>
    </message>
    <message>
        <source>FS112</source>
        <comment>64716</comment>
        <translation>FS112</translation>
    </message>
    <message>
        <source>FS78</source>
        <comment>64717</comment>
        <translation>FS78</translation>
    </message>
    <message>
        <source>&amp;Przerwij</source>
        <comment>64718</comment>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>Zakończ komunikację      </source>
        <comment>64719</comment>
        <translation>End communication      </translation>
    </message>
    <message>
        <source>Pozostaw tryb On-Line    </source>
        <comment>64720</comment>
        <translation>Stay in On-Line mode    </translation>
    </message>
    <message>
        <source>Nie przerywaj komunikacji</source>
        <comment>64721</comment>
        <translation>Do not end communication</translation>
    </message>
    <message>
        <source>Awarie</source>
        <comment>64722</comment>
        <translation>Troubles</translation>
    </message>
    <message>
        <source>Czekam na dane z centrali...</source>
        <comment>64723</comment>
        <translation>Waiting for data from the panel...</translation>
    </message>
    <message>
        <source>Nie zgłoszono awarii.</source>
        <comment>64724</comment>
        <translation>No troubles reported.</translation>
    </message>
    <message>
        <source>OK</source>
        <comment>64725</comment>
        <translation>OK</translation>
    </message>
    <message>
        <source>Nienaładowany akumulator</source>
        <comment>64726</comment>
        <translation>Battery low</translation>
    </message>
    <message>
        <source>Awaria zasilania manip.</source>
        <comment>64727</comment>
        <translation>Keypad power trouble</translation>
    </message>
    <message>
        <source>Problem z zegarem RTC</source>
        <comment>64728</comment>
        <translation>RTC clock problem</translation>
    </message>
    <message>
        <source>Problemy z monitorowaniem </source>
        <comment>64729</comment>
        <translation>Monitoring problems </translation>
    </message>
    <message>
        <source>UWAGA!</source>
        <comment>64730</comment>
        <translation>WARNING!</translation>
    </message>
    <message>
        <source>Nowe hasła</source>
        <comment>64731</comment>
        <translation>New passwords</translation>
    </message>
    <message>
        <source>Hasło komunikacji centrali:</source>
        <comment>64732</comment>
        <translation>Panel communication password:</translation>
    </message>
    <message>
        <source>Hasło komunikacji komp.:</source>
        <comment>64733</comment>
        <translation>Computer comm. password:</translation>
    </message>
    <message>
        <source>Zapisz</source>
        <comment>64734</comment>
        <translation>Save</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64735</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Hasła komunkacji zawarte w danych centrali są takie same, jak w danych innego systemu alarmowego, lub są to hasła fabryczne.</source>
        <comment>64736</comment>
        <translation>The communication passwords in the panel data are the same as in the data of another alarm system, or they are the factory passwords.</translation>
    </message>
    <message>
        <source>Zalecana jest zamiana haseł na inne.</source>
        <comment>64737</comment>
        <translation>Changing the passwords is recommended.</translation>
    </message>
    <message>
        <source>Wybierz</source>
        <comment>64738</comment>
        <translation>Select</translation>
    </message>
    <message>
        <source>Odebrano zgłoszenie centrali</source>
        <comment>64739</comment>
        <translation>Panel call received</translation>
    </message>
    <message>
        <source>Odebrano zgłoszenie urządzenia</source>
        <comment>64740</comment>
        <translation>Device call received</translation>
    </message>
    <message>
        <source>Otwórz</source>
        <comment>64741</comment>
        <translation>Open</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>64742</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Awaria drukarki</source>
        <comment>64743</comment>
        <translation>Printer trouble</translation>
    </message>
    <message>
        <source>Awaria wyjścia 1</source>
        <comment>64744</comment>
        <translation>Output 1 trouble</translation>
    </message>
    <message>
        <source>Awaria wyjścia 2</source>
        <comment>64745</comment>
        <translation>Output 2 trouble</translation>
    </message>
    <message>
        <source>Awaria wyjścia 3</source>
        <comment>64746</comment>
        <translation>Output 3 trouble</translation>
    </message>
    <message>
        <source>Awaria zasilania AC</source>
        <comment>64747</comment>
        <translation>AC power trouble</translation>
    </message>
    <message>
        <source>Tel. - brak napięcia na linii.</source>
        <comment>64748</comment>
        <translation>Tel. - no voltage on the line.</translation>
    </message>
    <message>
        <source>Tel. - sygnał przerywany po podniesieniu słuchawki.</source>
        <comment>64749</comment>
        <translation>Tel. - broken tone after off-hook.</translation>
    </message>
    <message>
        <source>Tel. - sygnał przer./problem z monitoringiem(dla KV10v4.8)</source>
        <comment>64750</comment>
        <translation>Tel. - broken tone/monitoring problem(for KV10v4.8)</translation>
    </message>
    <message>
        <source>Tel. - brak sygnał po podniesieniu słuchawki.</source>
        <comment>64751</comment>
        <translation>Tel. - no tone after off-hook.</translation>
    </message>
    <message>
        <source>Tel. - brak sygnału/sygnał przerywany</source>
        <comment>64752</comment>
        <translation>Tel. - no tone/broken tone</translation>
    </message>
    <message>
        <source>Awaria wyjścia 4</source>
        <comment>64753</comment>
        <translation>Output 4 trouble</translation>
    </message>
    <message>
        <source>Błąd pamięci RAM</source>
        <comment>64754</comment>
        <translation>RAM memory error</translation>
    </message>
    <message>
        <source>Zegar</source>
        <comment>64755</comment>
        <translation>Clock</translation>
    </message>
    <message>
        <source>&amp;Tak</source>
        <comment>64756</comment>
        <translation>&amp;Yes</translation>
    </message>
    <message>
        <source>Nie</source>
        <comment>64757</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>Zegar komputera</source>
        <comment>64758</comment>
        <translation>Computer clock</translation>
    </message>
    <message>
        <source>Godzina:</source>
        <comment>64759</comment>
        <translation>Time:</translation>
    </message>
    <message>
        <source>Hasło komputera niepoprawne!!!</source>
        <comment>64760</comment>
        <translation>Invalid computer password!!!</translation>
    </message>
    <message>
        <source>Błąd danych zegara (</source>
        <comment>64761</comment>
        <translation>Clock data error (</translation>
    </message>
    <message>
        <source>Błąd komunikacji (</source>
        <comment>64762</comment>
        <translation>Communication error (</translation>
    </message>
    <message>
        <source>Brak pliku kluczy transmisji lub plik jest uszkodzony:&#13;%1&#13;&#13;Łączność z centralą przez modem lub złącze TTL jest niemożliwa.</source>
        <comment>64763</comment>
        <translation>The transmission key file is missing or damaged:&#13;%1&#13;&#13;The panel cannot be reached over a modem or the TTL connector.</translation>
    </message>
    <message>
        <source>&amp;Odbierz</source>
        <comment>64764</comment>
        <translation>&amp;Answer</translation>
    </message>
    <message>
        <source>Zawieś</source>
        <comment>64765</comment>
        <translation>Suspend</translation>
    </message>
    <message>
        <source>&amp;Połącz</source>
        <comment>64766</comment>
        <translation>&amp;Connect</translation>
    </message>
    <message>
        <source>&amp;Minimalizuj</source>
        <comment>64767</comment>
        <translation>&amp;Minimize</translation>
    </message>
    <message>
        <source>Modem:</source>
        <comment>64768</comment>
        <translation>Modem:</translation>
    </message>
    <message>
        <source>&amp;Zamknij</source>
        <comment>64769</comment>
        <translation>&amp;Close</translation>
    </message>
    <message>
        <source>   Połącz:</source>
        <comment>64770</comment>
        <translation>   Connect:</translation>
    </message>
    <message>
        <source>zdalnie</source>
        <comment>64771</comment>
        <translation>remotely</translation>
    </message>
    <message>
        <source>lokalnie</source>
        <comment>64772</comment>
        <translation>locally</translation>
    </message>
    <message>
        <source>KV6 bez manip.</source>
        <comment>64773</comment>
        <translation>KV6 w/o keypad</translation>
    </message>
    <message>
        <source>Przywróć</source>
        <comment>64774</comment>
        <translation>Restore</translation>
    </message>
    <message>
        <source>Modem w trakcie inicjowania</source>
        <comment>64775</comment>
        <translation>Modem initialising</translation>
    </message>
    <message>
        <source>Modem odbiera sygn. dzwonka</source>
        <comment>64776</comment>
        <translation>Modem receives the ring signal</translation>
    </message>
    <message>
        <source>Modem w trakcie łączenia z KV64</source>
        <comment>64777</comment>
        <translation>Modem connecting to KV64</translation>
    </message>
    <message>
        <source>Modem w odebrał zgłoszenie KV64</source>
        <comment>64778</comment>
        <translation>Modem received a KV64 call</translation>
    </message>
    <message>
        <source>Modem wysyła "start"</source>
        <comment>64779</comment>
        <translation>Modem sends "start"</translation>
    </message>
    <message>
        <source>Modem wysyła "stop"</source>
        <comment>64780</comment>
        <translation>Modem sends "stop"</translation>
    </message>
    <message>
        <source>Modem czeka na telefon z KV64</source>
        <comment>64781</comment>
        <translation>Modem waits for a call from KV64</translation>
    </message>
    <message>
        <source>Modem telefonuje/odbiera telefon</source>
        <comment>64782</comment>
        <translation>Modem dialling/answering a call</translation>
    </message>
    <message>
        <source>Modem połączony z KV64</source>
        <comment>64783</comment>
        <translation>Modem connected to KV64</translation>
    </message>
    <message>
        <source>Modem realizuje podwójne wywołanie</source>
        <comment>64784</comment>
        <translation>Modem makes a double call</translation>
    </message>
    <message>
        <source>Pauza przed ponownym telefonowaniem</source>
        <comment>64785</comment>
        <translation>Pause before calling again</translation>
    </message>
    <message>
        <source>Błąd - kod: </source>
        <comment>64786</comment>
        <translation>Error - code: </translation>
    </message>
    <message>
        <source>Ponowne telefonowanie do KV64</source>
        <comment>64787</comment>
        <translation>Calling KV64 again</translation>
    </message>
    <message>
        <source>Inicjowanie modemu</source>
        <comment>64788</comment>
        <translation>Modem initialisation</translation>
    </message>
    <message>
        <source>MODEM: </source>
        <comment>64789</comment>
        <translation>MODEM: </translation>
    </message>
    <message>
        <source> na </source>
        <comment>64790</comment>
        <translation> on </translation>
    </message>
    <message>
        <source>*** MODEM ZAINICJOWANY ***</source>
        <comment>64791</comment>
        <translation>*** MODEM INITIALISED ***</translation>
    </message>
    <message>
        <source>Modem gotowy</source>
        <comment>64792</comment>
        <translation>Modem ready</translation>
    </message>
    <message>
        <source>*** BŁĘDNE POLECENIE ***</source>
        <comment>64793</comment>
        <translation>*** WRONG COMMAND ***</translation>
    </message>
    <message>
        <source>*** MODEM NIE ODPOWIADA ***</source>
        <comment>64794</comment>
        <translation>*** MODEM DOES NOT RESPOND ***</translation>
    </message>
    <message>
        <source>Odebrano sygnał dzwonka...</source>
        <comment>64795</comment>
        <translation>Ring signal received...</translation>
    </message>
    <message>
        <source>&amp;Przerwij</source>
        <comment>64796</comment>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>Odebranie telefonu...</source>
        <comment>64797</comment>
        <translation>Answering the call...</translation>
    </message>
    <message>
        <source>Wybrano numer</source>
        <comment>64798</comment>
        <translation>Number dialled</translation>
    </message>
    <message>
        <source>Odebrano sygnał z centrali.</source>
        <comment>64799</comment>
        <translation>Signal received from the panel.</translation>
    </message>
    <message>
        <source>Zdejmij zworkę z kołków RESET.</source>
        <comment>64800</comment>
        <translation>Remove the jumper from the RESET pins.</translation>
    </message>
    <message>
        <source>Zakończono połączenie.</source>
        <comment>64801</comment>
        <translation>Connection ended.</translation>
    </message>
    <message>
        <source>Numer telefonu</source>
        <comment>64802</comment>
        <translation>Telephone number</translation>
    </message>
    <message>
        <source>Numer telefonu centrali:</source>
        <comment>64803</comment>
        <translation>Panel telephone number:</translation>
    </message>
    <message>
        <source>TELEFONUJE DO: </source>
        <comment>64804</comment>
        <translation>CALLING: </translation>
    </message>
    <message>
        <source>Po </source>
        <comment>64805</comment>
        <translation>After </translation>
    </message>
    <message>
        <source> dzwonkach naciśnij "Rozłącz" lub spację</source>
        <comment>64806</comment>
        <translation> rings press "Hang up" or the space bar</translation>
    </message>
    <message>
        <source>Ro&amp;złącz</source>
        <comment>64807</comment>
        <translation>&amp;Hang up</translation>
    </message>
    <message>
        <source>ŁĄCZENIE Z NUMEREM: </source>
        <comment>64808</comment>
        <translation>CONNECTING TO NUMBER: </translation>
    </message>
    <message>
        <source>Modem nie gotowy.</source>
        <comment>64809</comment>
        <translation>Modem not ready.</translation>
    </message>
    <message>
        <source>Rozłączenie.</source>
        <comment>64810</comment>
        <translation>Hang-up.</translation>
    </message>
    <message>
        <source>Pauza: </source>
        <comment>64811</comment>
        <translation>Pause: </translation>
    </message>
    <message>
        <source> sek.</source>
        <comment>64812</comment>
        <translation> sec.</translation>
    </message>
    <message>
        <source>Uruchomienie modemu...</source>
        <comment>64813</comment>
        <translation>Starting the modem...</translation>
    </message>
    <message>
        <source>Po usłyszeniu sygnału modemu wybierz w centrali funkcję serwisową</source>
        <comment>64814</comment>
        <translation>When you hear the modem signal, choose the service function in the panel</translation>
    </message>
    <message>
        <source>Po usłyszeniu sygnału modemu załącz zasilanie centrali alarmowej.</source>
        <comment>64815</comment>
        <translation>When you hear the modem signal, switch on the alarm panel's power.</translation>
    </message>
    <message>
        <source>Aby zatelefonować do centrali naciśnij klawisz "Połącz".</source>
        <comment>64816</comment>
        <translation>To call the panel press the "Connect" key.</translation>
    </message>
    <message>
        <source>Połącz modem ze złączem telefonicznym centrali zgodnie z opisem w instrukcji.</source>
        <comment>64817</comment>
        <translation>Connect the modem to the panel's telephone connector as the manual describes.</translation>
    </message>
    <message>
        <source>Uruchom tryb serwisowy.</source>
        <comment>64818</comment>
        <translation>Start the service mode.</translation>
    </message>
    <message>
        <source>Naciśnij klawisz "Połącz".</source>
        <comment>64819</comment>
        <translation>Press the "Connect" key.</translation>
    </message>
    <message>
        <source>Wyłącz zasilanie sieciowe centrali.</source>
        <comment>64820</comment>
        <translation>Switch off the panel's mains power.</translation>
    </message>
    <message>
        <source>Odłącz akumulator.</source>
        <comment>64821</comment>
        <translation>Disconnect the battery.</translation>
    </message>
    <message>
        <source>Załóż zworkę na kołki RESET</source>
        <comment>64822</comment>
        <translation>Fit the jumper on the RESET pins</translation>
    </message>
    <message>
        <source>BRAK ZGŁOSZENIA CENTRALI</source>
        <comment>64823</comment>
        <translation>NO CALL FROM THE PANEL</translation>
    </message>
    <message>
        <source>BRAK SYGNAŁÓW CENTRALI</source>
        <comment>64824</comment>
        <translation>NO SIGNALS FROM THE PANEL</translation>
    </message>
    <message>
        <source>Rozłączono.</source>
        <comment>64825</comment>
        <translation>Disconnected.</translation>
    </message>
    <message>
        <source>Połączenie</source>
        <comment>64826</comment>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Zawieszono połączenie.</source>
        <comment>64827</comment>
        <translation>Connection suspended.</translation>
    </message>
    <message>
        <source>Czas</source>
        <comment>64828</comment>
        <translation>Time</translation>
    </message>
    <message>
        <source>Zakończenie łączności</source>
        <comment>64829</comment>
        <translation>End of connection</translation>
    </message>
    <message>
        <source>Wysłano polecenie rozłączenia</source>
        <comment>64830</comment>
        <translation>Hang-up command sent</translation>
    </message>
    <message>
        <source>Zawieszenie łączności</source>
        <comment>64831</comment>
        <translation>Connection suspension</translation>
    </message>
    <message>
        <source>Wysłano polecenie zawieszenia łączności.</source>
        <comment>64832</comment>
        <translation>Suspend command sent.</translation>
    </message>
    <message>
        <source>&amp;Zakończ</source>
        <comment>64833</comment>
        <translation>&amp;End</translation>
    </message>
    <message>
        <source>Jest połączenie.</source>
        <comment>64834</comment>
        <translation>Connected.</translation>
    </message>
    <message>
        <source>Centrala będzie oddzwaniać.</source>
        <comment>64835</comment>
        <translation>The panel will call back.</translation>
    </message>
    <message>
        <source>Czekaj...</source>
        <comment>64836</comment>
        <translation>Wait...</translation>
    </message>
    <message>
        <source>Start łączności...</source>
        <comment>64837</comment>
        <translation>Connection start...</translation>
    </message>
    <message>
        <source>BRAK ODPOWIEDZI CENTRALI</source>
        <comment>64838</comment>
        <translation>NO RESPONSE FROM THE PANEL</translation>
    </message>
    <message>
        <source>Centrala nie odpowiada!</source>
        <comment>64839</comment>
        <translation>The panel does not respond!</translation>
    </message>
    <message>
        <source>Zła jakość transmisji lub błędne hasło komputera !</source>
        <comment>64840</comment>
        <translation>Poor transmission quality or wrong computer password !</translation>
    </message>
    <message>
        <source>Błędne hasło komputera.</source>
        <comment>64841</comment>
        <translation>Wrong computer password.</translation>
    </message>
    <message>
        <source>Błąd komunikacji  (</source>
        <comment>64842</comment>
        <translation>Communication error  (</translation>
    </message>
    <message>
        <source>Sprawdź hasło komputera i spróbuj jeszcze raz!</source>
        <comment>64843</comment>
        <translation>Check the computer password and try again!</translation>
    </message>
    <message>
        <source>Odebrano zgłoszenie centrali alarmowej </source>
        <comment>64844</comment>
        <translation>Call received from alarm panel </translation>
    </message>
    <message>
        <source>nowszej niż</source>
        <comment>64845</comment>
        <translation>newer than</translation>
    </message>
    <message>
        <source>PROGRAM NIE OBSŁUGUJE TEJ WERSJI CENTRALI.</source>
        <comment>64846</comment>
        <translation>THE PROGRAM DOES NOT SUPPORT THIS PANEL VERSION.</translation>
    </message>
    <message>
        <source>Dalsza komunikacja jest niemożliwa.</source>
        <comment>64847</comment>
        <translation>Further communication is not possible.</translation>
    </message>
    <message>
        <source>Najnowsze wersje programów są dostępne na:</source>
        <comment>64848</comment>
        <translation>The newest program versions are available at:</translation>
    </message>
    <message>
        <source>KV5 - </source>
        <comment>64849</comment>
        <translation>KV5 - </translation>
    </message>
    <message>
        <source>odebrano błędny nagłówek.</source>
        <comment>64850</comment>
        <translation>a wrong header was received.</translation>
    </message>
    <message>
        <source>KV6/10 - </source>
        <comment>64851</comment>
        <translation>KV6/10 - </translation>
    </message>
    <message>
        <source>Centrala KV5 czuwa i nie może nawiązać łączności.</source>
        <comment>64852</comment>
        <translation>The KV5 panel is armed and cannot connect.</translation>
    </message>
    <message>
        <source>Centrala KV5 nie nawiąże łączności:</source>
        <comment>64853</comment>
        <translation>The KV5 panel will not connect:</translation>
    </message>
    <message>
        <source> trzykrotnie przesłano niepoprawne hasło komputera.</source>
        <comment>64854</comment>
        <translation> a wrong computer password was sent three times.</translation>
    </message>
    <message>
        <source>KV64&#13;</source>
        <comment>64855</comment>
        <translation>KV64&#13;</translation>
    </message>
    <message>
        <source>Użyj programu TOVRA64 do łączności z tą centralą!</source>
        <comment>64856</comment>
        <translation>Use the TOVRA64 program to connect to this panel!</translation>
    </message>
    <message>
        <source> w wersji </source>
        <comment>64857</comment>
        <translation> version </translation>
    </message>
    <message>
        <source>W KATALOGU DANYCH NIE MA CENTRALI W TEJ WERSJI</source>
        <comment>64858</comment>
        <translation>THE DATA FOLDER HOLDS NO PANEL OF THIS VERSION</translation>
    </message>
    <message>
        <source>I Z TAKIM SAMYM IDENTYFIKATOREM CENTRALI.</source>
        <comment>64859</comment>
        <translation>WITH THE SAME PANEL IDENTIFIER.</translation>
    </message>
    <message>
        <source>Aktualnie wpisany identyfikator centrali jest poprawny, ale nie zgadza się wersja.</source>
        <comment>64860</comment>
        <translation>The panel identifier now entered is right, but the version does not match.</translation>
    </message>
    <message>
        <source>Połączono lokalnie z centralą KV6.</source>
        <comment>64861</comment>
        <translation>Connected locally to the KV6 panel.</translation>
    </message>
    <message>
        <source>Odebrano zgłoszenie centrali</source>
        <comment>64862</comment>
        <translation>Panel call received</translation>
    </message>
    <message>
        <source>Modem</source>
        <comment>64863</comment>
        <translation>Modem</translation>
    </message>
    <message>
        <source>Polecenie resetu:</source>
        <comment>64864</comment>
        <translation>Reset command:</translation>
    </message>
    <message>
        <source>Inicjalizacja:</source>
        <comment>64865</comment>
        <translation>Initialisation:</translation>
    </message>
    <message>
        <source>&amp;Zmień</source>
        <comment>64866</comment>
        <translation>&amp;Change</translation>
    </message>
    <message>
        <source>Testuj</source>
        <comment>64867</comment>
        <translation>Test</translation>
    </message>
    <message>
        <source>&amp;OK</source>
        <comment>64868</comment>
        <translation>&amp;OK</translation>
    </message>
    <message>
        <source>&amp;Anuluj</source>
        <comment>64869</comment>
        <translation>&amp;Cancel</translation>
    </message>
    <message>
        <source>&amp;Baud Rate</source>
        <comment>64870</comment>
        <translation>&amp;Baud Rate</translation>
    </message>
    <message>
        <source>Port RS-232</source>
        <comment>64871</comment>
        <translation>RS-232 port</translation>
    </message>
    <message>
        <source>Nie można zapisać profilu modemu w pliku:&#13;%1</source>
        <comment>64872</comment>
        <translation>The modem profile cannot be saved in the file:&#13;%1</translation>
    </message>
    <message>
        <source>Start odczytu.</source>
        <comment>64873</comment>
        <translation>Read start.</translation>
    </message>
    <message>
        <source>Start odczytu zdarzeń. </source>
        <comment>64874</comment>
        <translation>Event read start. </translation>
    </message>
    <message>
        <source>Podtrzymanie łączności </source>
        <comment>64875</comment>
        <translation>Keeping the connection </translation>
    </message>
    <message>
        <source>Modem odłączony</source>
        <comment>64876</comment>
        <translation>Modem disconnected</translation>
    </message>
    <message>
        <source>*** MODEM ODŁĄCZONY ***</source>
        <comment>64877</comment>
        <translation>*** MODEM DISCONNECTED ***</translation>
    </message>
    <message>
        <source>Zapisano dane manipulatora LCD strefy </source>
        <comment>64878</comment>
        <translation>Data written to the LCD keypad of partition </translation>
    </message>
    <message>
        <source>Odczytano dane manipulatora LCD strefy </source>
        <comment>64879</comment>
        <translation>Data read from the LCD keypad of partition </translation>
    </message>
    <message>
        <source>Modem na </source>
        <comment>64880</comment>
        <translation>Modem on </translation>
    </message>
    <message>
        <source>Port: %1 został odłączony - transmisję przerwano.</source>
        <comment>64881</comment>
        <translation>Port: %1 was disconnected - transmission stopped.</translation>
    </message>
    <message>
        <source>Odczyt</source>
        <comment>64882</comment>
        <translation>Read</translation>
    </message>
    <message>
        <source>Zapis: </source>
        <comment>64883</comment>
        <translation>Write: </translation>
    </message>
    <message>
        <source>data:</source>
        <comment>64884</comment>
        <translation>date:</translation>
    </message>
    <message>
        <source>Przesłać do centrali?</source>
        <comment>64885</comment>
        <translation>Send to the panel?</translation>
    </message>
    <message>
        <source>A&amp;warie</source>
        <comment>64886</comment>
        <translation>T&amp;roubles</translation>
    </message>
    <message>
        <source>   &amp;Zegar  </source>
        <comment>64887</comment>
        <translation>   &amp;Clock  </translation>
    </message>
    <message>
        <source>Zam&amp;knij</source>
        <comment>64888</comment>
        <translation>C&amp;lose</translation>
    </message>
    <message>
        <source>&amp;Szczegóły</source>
        <comment>64889</comment>
        <translation>&amp;Details</translation>
    </message>
    <message>
        <source>ALARM</source>
        <comment>64890</comment>
        <translation>ALARM</translation>
    </message>
    <message>
        <source>AWARIA</source>
        <comment>64891</comment>
        <translation>TROUBLE</translation>
    </message>
    <message>
        <source>AC/TRBL</source>
        <comment>64892</comment>
        <translation>AC/TRBL</translation>
    </message>
    <message>
        <source>STREFY</source>
        <comment>64893</comment>
        <translation>PARTITIONS</translation>
    </message>
    <message>
        <source>WEJŚCIA</source>
        <comment>64894</comment>
        <translation>INPUTS</translation>
    </message>
    <message>
        <source>Wyjścia</source>
        <comment>64895</comment>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>SERVICE</source>
        <comment>64896</comment>
        <translation>SERVICE</translation>
    </message>
    <message>
        <source>Naruszenie</source>
        <comment>64897</comment>
        <translation>Violation</translation>
    </message>
    <message>
        <source>Sabotaż</source>
        <comment>64898</comment>
        <translation>Tamper</translation>
    </message>
    <message>
        <source>Był alarm</source>
        <comment>64899</comment>
        <translation>Was alarm</translation>
    </message>
    <message>
        <source>Dane centrali KV10</source>
        <comment>64900</comment>
        <translation>KV10 panel data</translation>
    </message>
    <message>
        <source>Informacje</source>
        <comment>64901</comment>
        <translation>Information</translation>
    </message>
    <message>
        <source>Opcje</source>
        <comment>64902</comment>
        <translation>Options</translation>
    </message>
    <message>
        <source>Manipulatory LCD</source>
        <comment>64903</comment>
        <translation>LCD keypads</translation>
    </message>
    <message>
        <source>Wejścia</source>
        <comment>64904</comment>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>Strefy</source>
        <comment>64905</comment>
        <translation>Partitions</translation>
    </message>
    <message>
        <source>Wyjścia</source>
        <comment>64906</comment>
        <translation>Outputs</translation>
    </message>
    <message>
        <source>Monitoring</source>
        <comment>64907</comment>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>Powiadamianie</source>
        <comment>64908</comment>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Stacje i opcje</source>
        <comment>64909</comment>
        <translation>Stations and options</translation>
    </message>
    <message>
        <source>Kody  - wejścia</source>
        <comment>64910</comment>
        <translation>Codes  - inputs</translation>
    </message>
    <message>
        <source>Kody - strefy</source>
        <comment>64911</comment>
        <translation>Codes - partitions</translation>
    </message>
    <message>
        <source>Kody - system</source>
        <comment>64912</comment>
        <translation>Codes - system</translation>
    </message>
    <message>
        <source>Nazwa</source>
        <comment>64913</comment>
        <translation>Name</translation>
    </message>
    <message>
        <source>Właściciel</source>
        <comment>64914</comment>
        <translation>Owner</translation>
    </message>
    <message>
        <source>Adres</source>
        <comment>64915</comment>
        <translation>Address</translation>
    </message>
    <message>
        <source>Uwagi</source>
        <comment>64916</comment>
        <translation>Notes</translation>
    </message>
    <message>
        <source>sek.</source>
        <comment>64917</comment>
        <translation>sec.</translation>
    </message>
    <message>
        <source>min.</source>
        <comment>64918</comment>
        <translation>min.</translation>
    </message>
    <message>
        <source>godz.</source>
        <comment>64919</comment>
        <translation>hrs.</translation>
    </message>
    <message>
        <source>ms.</source>
        <comment>64920</comment>
        <translation>ms.</translation>
    </message>
    <message>
        <source>dni</source>
        <comment>64921</comment>
        <translation>days</translation>
    </message>
    <message>
        <source>Drukowanie bieżące</source>
        <comment>64922</comment>
        <translation>On-line printing</translation>
    </message>
    <message>
        <source>Auto-LF</source>
        <comment>64923</comment>
        <translation>Auto-LF</translation>
    </message>
    <message>
        <source>Powiadamianie słowne</source>
        <comment>64924</comment>
        <translation>Voice notification</translation>
    </message>
    <message>
        <source>Monitorowanie</source>
        <comment>64925</comment>
        <translation>Monitoring</translation>
    </message>
    <message>
        <source>Odpowiadanie na tel.</source>
        <comment>64926</comment>
        <translation>Answering calls</translation>
    </message>
    <message>
        <source>Downloading z zewnątrz</source>
        <comment>64927</comment>
        <translation>Remote downloading</translation>
    </message>
    <message>
        <source>Podwójny komunikat</source>
        <comment>64928</comment>
        <translation>Double message</translation>
    </message>
    <message>
        <source>Ground Start</source>
        <comment>64929</comment>
        <translation>Ground Start</translation>
    </message>
    <message>
        <source>Bez testu sygnału centrali tel.</source>
        <comment>64930</comment>
        <translation>No exchange signal test</translation>
    </message>
    <message>
        <source>Bez testu odebrania telefonu</source>
        <comment>64931</comment>
        <translation>No call answer test</translation>
    </message>
    <message>
        <source>Podwójne wywołanie</source>
        <comment>64932</comment>
        <translation>Double call</translation>
    </message>
    <message>
        <source>Tryb serwisowy niedostępny w czuwaniu</source>
        <comment>64933</comment>
        <translation>Service mode unavailable when armed</translation>
    </message>
    <message>
        <source>Downloading niedostępny w czuwaniu</source>
        <comment>64934</comment>
        <translation>Downloading unavailable when armed</translation>
    </message>
    <message>
        <source>Alarm po czasie na wyjście, jeśli nar. wejścia</source>
        <comment>64935</comment>
        <translation>Alarm after exit delay if an input is violated</translation>
    </message>
    <message>
        <source>Alarmy POŻAR niezależne w strefach</source>
        <comment>64936</comment>
        <translation>FIRE alarms independent in partitions</translation>
    </message>
    <message>
        <source>Alarmy z klawiatur niezależne w strefach</source>
        <comment>64937</comment>
        <translation>Keypad alarms independent in partitions</translation>
    </message>
    <message>
        <source>Blokada trybu serwisowego</source>
        <comment>64938</comment>
        <translation>Service mode lock</translation>
    </message>
    <message>
        <source>Globalny zasięg haseł użytkowników</source>
        <comment>64939</comment>
        <translation>Global scope of user codes</translation>
    </message>
    <message>
        <source>Obsługa modułu ster. tel.</source>
        <comment>64940</comment>
        <translation>Telephone control module support</translation>
    </message>
    <message>
        <source>Zawieszanie monitorowania</source>
        <comment>64941</comment>
        <translation>Monitoring suspension</translation>
    </message>
    <message>
        <source>Tryb Serwisowy tylko w jednej strefie</source>
        <comment>64942</comment>
        <translation>Service mode in one partition only</translation>
    </message>
    <message>
        <source>Automatyczne kasowanie liczników Auto-Reset</source>
        <comment>64943</comment>
        <translation>Automatic reset of Auto-Reset counters</translation>
    </message>
    <message>
        <source>Nie załączaj czuwania przy awarii akumulatora</source>
        <comment>64944</comment>
        <translation>Do not arm on battery trouble</translation>
    </message>
    <message>
        <source>Komunikat serwisowy po alarmie sabotażowym</source>
        <comment>64945</comment>
        <translation>Service message after a tamper alarm</translation>
    </message>
    <message>
        <source>Sygnalizacja awarii do skasowania</source>
        <comment>64946</comment>
        <translation>Trouble signalling until reset</translation>
    </message>
    <message>
        <source>Głośny alarm sabotażow tylko w czuwaniu</source>
        <comment>64947</comment>
        <translation>Audible tamper alarm only when armed</translation>
    </message>
    <message>
        <source>Ogranicz ilość alarmów do 3 z jednej linii</source>
        <comment>64948</comment>
        <translation>Limit alarms to 3 from one line</translation>
    </message>
    <message>
        <source>Monitorowanie radiowe</source>
        <comment>64949</comment>
        <translation>Radio monitoring</translation>
    </message>
    <message>
        <source>Opcje drukowania</source>
        <comment>64950</comment>
        <translation>Printing options</translation>
    </message>
    <message>
        <source>Opcje dialera</source>
        <comment>64951</comment>
        <translation>Dialler options</translation>
    </message>
    <message>
        <source>Parametry globalne</source>
        <comment>64952</comment>
        <translation>Global parameters</translation>
    </message>
    <message>
        <source>Korekta zegara</source>
        <comment>64953</comment>
        <translation>Clock correction</translation>
    </message>
    <message>
        <source>Downloading</source>
        <comment>64954</comment>
        <translation>Downloading</translation>
    </message>
    <message>
        <source>Hasło serwisowe</source>
        <comment>64955</comment>
        <translation>Service password</translation>
    </message>
    <message>
        <source>Adresy manipulatorów</source>
        <comment>64956</comment>
        <translation>Keypad addresses</translation>
    </message>
    <message>
        <source>Parzystość</source>
        <comment>64957</comment>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Brak</source>
        <comment>64958</comment>
        <translation>None</translation>
    </message>
    <message>
        <source>Odd</source>
        <comment>64959</comment>
        <translation>Odd</translation>
    </message>
    <message>
        <source>Even</source>
        <comment>64960</comment>
        <translation>Even</translation>
    </message>
    <message>
        <source>Transmisja</source>
        <comment>64961</comment>
        <translation>Transmission</translation>
    </message>
    <message>
        <source>Wybieranie</source>
        <comment>64962</comment>
        <translation>Dialling</translation>
    </message>
    <message>
        <source>Impulsowe</source>
        <comment>64963</comment>
        <translation>Pulse</translation>
    </message>
    <message>
        <source>Tonowe</source>
        <comment>64964</comment>
        <translation>Tone</translation>
    </message>
    <message>
        <source>Wybieranie impulsowe</source>
        <comment>64965</comment>
        <translation>Pulse dialling</translation>
    </message>
    <message>
        <source>Transmisja na OUT5/6</source>
        <comment>64966</comment>
        <translation>Transmission on OUT5/6</translation>
    </message>
    <message>
        <source>Nie</source>
        <comment>64967</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>Format PC16OUT</source>
        <comment>64968</comment>
        <translation>PC16OUT format</translation>
    </message>
    <message>
        <source>Format UA</source>
        <comment>64969</comment>
        <translation>UA format</translation>
    </message>
    <message>
        <source>Format LV&amp;&amp;BY</source>
        <comment>64970</comment>
        <translation>LV&amp;&amp;BY format</translation>
    </message>
    <message>
        <source>Czas na wejście</source>
        <comment>64971</comment>
        <translation>Entry delay</translation>
    </message>
    <message>
        <source>Czas na wyjście</source>
        <comment>64972</comment>
        <translation>Exit delay</translation>
    </message>
    <message>
        <source>Czas alarmu</source>
        <comment>64973</comment>
        <translation>Alarm time</translation>
    </message>
    <message>
        <source>Opóźnienie awarii zas. AC</source>
        <comment>64974</comment>
        <translation>AC power trouble delay</translation>
    </message>
    <message>
        <source>Liczniki wejść liczących</source>
        <comment>64975</comment>
        <translation>Counting input counters</translation>
    </message>
    <message>
        <source>Maksimum licznika</source>
        <comment>64976</comment>
        <translation>Counter maximum</translation>
    </message>
    <message>
        <source>Czas zliczania</source>
        <comment>64977</comment>
        <translation>Counting time</translation>
    </message>
    <message>
        <source>Timer</source>
        <comment>64978</comment>
        <translation>Timer</translation>
    </message>
    <message>
        <source>Zał.</source>
        <comment>64979</comment>
        <translation>On</translation>
    </message>
    <message>
        <source>Wył.</source>
        <comment>64980</comment>
        <translation>Off</translation>
    </message>
    <message>
        <source>Funkcja</source>
        <comment>64981</comment>
        <translation>Function</translation>
    </message>
    <message>
        <source>Ilość dzwonków:</source>
        <comment>64982</comment>
        <translation>Number of rings:</translation>
    </message>
    <message>
        <source>Opóźnienie awarii tel.:</source>
        <comment>64983</comment>
        <translation>Phone trouble delay:</translation>
    </message>
    <message>
        <source>sek./24h</source>
        <comment>64984</comment>
        <translation>sec./24h</translation>
    </message>
    <message>
        <source>Wejście</source>
        <comment>64985</comment>
        <translation>Input</translation>
    </message>
    <message>
        <source>Czułość</source>
        <comment>64986</comment>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>Typ linii</source>
        <comment>64987</comment>
        <translation>Line type</translation>
    </message>
    <message>
        <source>Typ Reakcji</source>
        <comment>64988</comment>
        <translation>Response type</translation>
    </message>
    <message>
        <source>Opóźnienie</source>
        <comment>64989</comment>
        <translation>Delay</translation>
    </message>
    <message>
        <source>Maks. czas nar.</source>
        <comment>64990</comment>
        <translation>Max. violation time</translation>
    </message>
    <message>
        <source>Maks. czas braku nar.</source>
        <comment>64991</comment>
        <translation>Max. no violation time</translation>
    </message>
    <message>
        <source>Strefa</source>
        <comment>64992</comment>
        <translation>Partition</translation>
    </message>
    <message>
        <source>Wejścia:</source>
        <comment>64993</comment>
        <translation>Inputs:</translation>
    </message>
    <message>
        <source>Należące do strefy:</source>
        <comment>64994</comment>
        <translation>Belonging to the partition:</translation>
    </message>
    <message>
        <source>Automatycznie blokowane:</source>
        <comment>64995</comment>
        <translation>Automatically bypassed:</translation>
    </message>
    <message>
        <source>Blok. przy braku wyjścia:</source>
        <comment>64996</comment>
        <translation>Bypassed if no exit:</translation>
    </message>
    <message>
        <source>Wyświetlane w manip. LED:</source>
        <comment>64997</comment>
        <translation>Shown on the LED keypad:</translation>
    </message>
    <message>
        <source>Opcje strefy/manipulatora</source>
        <comment>64998</comment>
        <translation>Partition/keypad options</translation>
    </message>
    <message>
        <source>Blokada GOTO:</source>
        <comment>64999</comment>
        <translation>GOTO lock:</translation>
    </message>
    <message>
        <source>Bez szybkiego uzbrajania</source>
        <comment>65000</comment>
        <translation>No quick arming</translation>
    </message>
    <message>
        <source>Nie licz błędnych haseł</source>
        <comment>65001</comment>
        <translation>Do not count wrong codes</translation>
    </message>
    <message>
        <source>Zablok. alarm NAPAD</source>
        <comment>65002</comment>
        <translation>PANIC alarm disabled</translation>
    </message>
    <message>
        <source>Zablok. alarm MEDYCZNY</source>
        <comment>65003</comment>
        <translation>MEDICAL alarm disabled</translation>
    </message>
    <message>
        <source>Zablok. alarm POŻAR</source>
        <comment>65004</comment>
        <translation>FIRE alarm disabled</translation>
    </message>
    <message>
        <source>Alarm do skasowania</source>
        <comment>65005</comment>
        <translation>Alarm until reset</translation>
    </message>
    <message>
        <source>Alarm na czas</source>
        <comment>65006</comment>
        <translation>Timed alarm</translation>
    </message>
    <message>
        <source>Sygn. wejść cicha/głośna</source>
        <comment>65007</comment>
        <translation>Silent/audible input sign.</translation>
    </message>
    <message>
        <source>Sygn. GONGU</source>
        <comment>65008</comment>
        <translation>CHIME signalling</translation>
    </message>
    <message>
        <source>Sygn. AWARII</source>
        <comment>65009</comment>
        <translation>TROUBLE signalling</translation>
    </message>
    <message>
        <source>Sygn. WYJŚCIA</source>
        <comment>65010</comment>
        <translation>EXIT signalling</translation>
    </message>
    <message>
        <source>Sygn. WEJŚCIA</source>
        <comment>65011</comment>
        <translation>ENTRY signalling</translation>
    </message>
    <message>
        <source>Potwierdzanie klawiszy</source>
        <comment>65012</comment>
        <translation>Key confirmation</translation>
    </message>
    <message>
        <source>Nazwa wyjścia</source>
        <comment>65013</comment>
        <translation>Output name</translation>
    </message>
    <message>
        <source>Czas</source>
        <comment>65014</comment>
        <translation>Time</translation>
    </message>
    <message>
        <source>Pol.</source>
        <comment>65015</comment>
        <translation>Pol.</translation>
    </message>
    <message>
        <source>Zatrz.</source>
        <comment>65016</comment>
        <translation>Latch</translation>
    </message>
    <message>
        <source>Pulsujące</source>
        <comment>65017</comment>
        <translation>Pulsing</translation>
    </message>
    <message>
        <source>Wyzwalanie</source>
        <comment>65018</comment>
        <translation>Triggering</translation>
    </message>
    <message>
        <source>Wszystko</source>
        <comment>65019</comment>
        <translation>All</translation>
    </message>
    <message>
        <source>Wczytanie danych z innego systemu alarmowego spowoduje 
skasowanie aktualnych danych monitoringu.
Kontynuować?
Wczytaj dane monitorowania z innego systemu:
Nie odczytano danych.
Wersja danych różni się od aktualnej wersji centrali.
Wczytano dane monitorowania.
Dane nowszej wersji centrali nie mogą być wczytane do danych starszej wersji.
Dla tej wersji centrali dane monitorowania nie są wczytywane; nic nie zmieniono.</source>
        <comment>65020</comment>
        <translation>Loading the data of another alarm system will 
clear the current monitoring data.
Continue?
Load the monitoring data of another system:
No data read.
The data version differs from the panel's current version.
Monitoring data loaded.
Data of a newer panel version cannot be loaded into the data of an older version.
For this panel version monitoring data are not loaded; nothing was changed.</translation>
    </message>
    <message>
        <source>Numer telefonu nie mieści się w 16 cyfrach pola (*, #, a-d zajmują po dwie); nie zapisano go.
Typ pagera:
Parametry identyfikacji:
Użytkownika
Telefonowanie
Ilość kolejek:
Max. powtarzania telefonowania w jednej kolejce:
Numery telefonów
Komunikat
Komunikaty pagerów
Tekst
Syntezer
pager kom.
Przydział do strefy</source>
        <comment>65021</comment>
        <translation>The telephone number does not fit the field's 16 digits (*, #, a-d take two each); it was not stored.
Pager type:
Identification parameters:
User
Dialling
Number of queues:
Max. dialling repetitions in one queue:
Telephone numbers
Message
Pager messages
Text
Synthesizer
pager msg.
Partition assignment</translation>
    </message>
    <message>
        <source>Wejście 
OK
Zablokowane
naruszone
Sabotaż
Pamięć alarmu
pamięć sabotażu</source>
        <comment>65022</comment>
        <translation>Input 
OK
Bypassed
violated
Tamper
Alarm memory
tamper memory</translation>
    </message>
    <message>
        <source>Wybór wejść:
Dla strefy:
Symbol stanu wejścia:
Stan wejścia
Ograniczenie ilości wyśw. wejść</source>
        <comment>65023</comment>
        <translation>Input selection:
For partition:
Input state symbol:
Input state
Limit of inputs shown</translation>
    </message>
    <message>
        <source>System w stanie normalnym
Wyłączono czuwanie
Załączono czuwanie
Strefa w czuwaniu
Jest czuwanie ciche
Załączono czuwanie ciche
Płynie czas na wyjście
Napis w czasie na wyjście
Płynie czas na wejście
Skasowano alarm
Stan alarmu
Pamięć alarmu
Stan alarmu pożarowego
Pamięć alarmu pożarowego
Są zablokowane wejścia
Stan awari
Czekanie na dane</source>
        <comment>65024</comment>
        <translation>System in normal state
Disarmed
Armed
Partition armed
Silent armed
Silent arming done
Exit delay running
Text during exit delay
Entry delay running
Alarm reset
Alarm state
Alarm memory
Fire alarm state
Fire alarm memory
Inputs bypassed
Trouble state
Waiting for data</translation>
    </message>
    <message>
        <source>Nazwa wejścia
Nazwa strefy
Komunikat
Stan systemu
Nazwa użytkownika</source>
        <comment>65025</comment>
        <translation>Input name
Partition name
Message
System state
User name</translation>
    </message>
    <message>
        <source>Wyświetlanie wejść</source>
        <comment>65026</comment>
        <translation>Input display</translation>
    </message>
    <message>
        <source>długi czas podświetlania</source>
        <comment>65027</comment>
        <translation>long backlight time</translation>
    </message>
    <message>
        <source>stałe podświetlenie</source>
        <comment>65028</comment>
        <translation>permanent backlight</translation>
    </message>
    <message>
        <source>wyższy ton</source>
        <comment>65029</comment>
        <translation>higher tone</translation>
    </message>
    <message>
        <source>głośniej</source>
        <comment>65030</comment>
        <translation>louder</translation>
    </message>
    <message>
        <source>załączone</source>
        <comment>65031</comment>
        <translation>on</translation>
    </message>
    <message>
        <source>dźwięki</source>
        <comment>65032</comment>
        <translation>sounds</translation>
    </message>
    <message>
        <source>wyśw. kom. w/g priorytetów</source>
        <comment>65033</comment>
        <translation>show msg. by priority</translation>
    </message>
    <message>
        <source>Sygnalizuj czas na wyjście</source>
        <comment>65034</comment>
        <translation>Signal the exit delay</translation>
    </message>
    <message>
        <source>wyświetlaj czas na wyjście</source>
        <comment>65035</comment>
        <translation>show the exit delay</translation>
    </message>
    <message>
        <source>Strefa %1 (GOTO %1)</source>
        <comment>65036</comment>
        <translation>Partition %1 (GOTO %1)</translation>
    </message>
    <message>
        <source>Obsługa innych stref</source>
        <comment>65037</comment>
        <translation>Other partitions' handling</translation>
    </message>
    <message>
        <source>Podświetlenie  LCD:</source>
        <comment>65038</comment>
        <translation>LCD  backlight:</translation>
    </message>
    <message>
        <source>stałe</source>
        <comment>65039</comment>
        <translation>permanent</translation>
    </message>
    <message>
        <source>auto</source>
        <comment>65040</comment>
        <translation>auto</translation>
    </message>
    <message>
        <source>Podświetlenie klawiszy</source>
        <comment>65041</comment>
        <translation>Key backlight</translation>
    </message>
    <message>
        <source>typu A
typu B</source>
        <comment>65042</comment>
        <translation>type A
type B</translation>
    </message>
    <message>
        <source>Menu</source>
        <comment>65043</comment>
        <translation>Menu</translation>
    </message>
    <message>
        <source>bez daty i czasu
format:                  12:00
format:            1.01 12:00
format:          01.01 12:00
format:         1.01.00 12:00
format:        01.01.00 12:00
format: 1.01.2000 12:00</source>
        <comment>65044</comment>
        <translation>no date and time
format:                  12:00
format:            1.01 12:00
format:          01.01 12:00
format:         1.01.00 12:00
format:        01.01.00 12:00
format: 1.01.2000 12:00</translation>
    </message>
    <message>
        <source>Wyświetlanie zegara</source>
        <comment>65045</comment>
        <translation>Clock display</translation>
    </message>
    <message>
        <source>bez komunikatu
komunikat tekstowy
stan wejść - w/g KV10
stan wejść - w/g LCD</source>
        <comment>65046</comment>
        <translation>no message
text message
input states - as KV10
input states - as LCD</translation>
    </message>
    <message>
        <source>Komunikat stanu strefy</source>
        <comment>65047</comment>
        <translation>Partition state message</translation>
    </message>
    <message>
        <source>Przerwij</source>
        <comment>65048</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>    Opcje    
Nazwy i komunikaty
Nazwy Użytkowników</source>
        <comment>65049</comment>
        <translation>    Options    
Names and messages
User names</translation>
    </message>
    <message>
        <source>Informacje
Opcje
Wejścia / Wyjścia
Monitorowanie</source>
        <comment>65050</comment>
        <translation>Information
Options
Inputs / Outputs
Monitoring</translation>
    </message>
    <message>
        <source>Dozwolony alarm NAPAD
Dozwolony alarm POŻAR
Dozwolony alarm MED.
Szybkie uzbrajanie
Cichy alarm NAPAD
Sygnalizuj czas na wejście
Sygnalizuj czas na wyjście
Sygnalizuj alarmy
Użytkownik 4 - PRZYMUS
Użytk. 5  - wył. tylko gdy zał.
3 błędne hasła - zdarzenie
3 błędne hasła - alarm
Alarm gdy brak manipulatora
sygn. awarii do przeglądu
głośny sabotaż tylko w czuw.
wygaś sygn. czuwania
sygn. pam. alamu do przeglądu
sygn. nowej awarii
Monitorowanie
Blokada testu sygnałów tel.
Ground Start
Downloading z zewnątrz
Podwójne wywołanie
Dozw. wejście w tryb serw.
Blokada DWNL gdy czuwa
Sygnał POŻAR taki jak ALARM
Potwierdzanie zał./wył./kas.
Odwrotna polaryzacja
Odwrotna polaryzacja
Odwrotna polaryzacja
Monitorowanie

</source>
        <comment>65051</comment>
        <translation>PANIC alarm allowed
FIRE alarm allowed
MED. alarm allowed
Quick arming
Silent PANIC alarm
Signal the entry delay
Signal the exit delay
Signal alarms
User 4 - DURESS
User 5  - disarm only if armed
3 wrong codes - event
3 wrong codes - alarm
Alarm if no keypad
trouble sign. until viewed
audible tamper only when armed
blank the armed sign.
alarm memory sign. until viewed
new trouble signalling
Monitoring
No phone signal test
Ground Start
Remote downloading
Double call
Service mode entry allowed
DWNL lock when armed
FIRE signal same as ALARM
Arm/disarm/reset confirmation
Reverse polarity
Reverse polarity
Reverse polarity
Monitoring

</translation>
    </message>
    <message>
        <source>Opcje manipulatora
Opcje dialera
Opcje serwisowe
Downloading
Nazwy
Korekta zegara
Hasło serwisowe</source>
        <comment>65052</comment>
        <translation>Keypad options
Dialler options
Service options
Downloading
Names
Clock correction
Service password</translation>
    </message>
    <message>
        <source>Podświetlenie
Brak
stałe
auto (klaw.)
auto (kl.+we.)
Wybieranie
Impulsowe
Tonowe
Wybieranie impulsowe
Czas na wyjście:
Czas alarmu w manip.:
Ilość dzwonków:
Opóźnienie awarii tel.:
sek./24h
Nr telefonu do centrali:
Nr telefonu do komputera:
Hasło komunikacji centrali:
Hasło komunikacji komp.:</source>
        <comment>65053</comment>
        <translation>Backlight
None
permanent
auto (keys)
auto (keys+inp.)
Dialling
Pulse
Tone
Pulse dialling
Exit delay:
Keypad alarm time:
Number of rings:
Phone trouble delay:
sec./24h
Panel telephone number:
Computer telephone number:
Panel communication password:
Computer comm. password:</translation>
    </message>
    <message>
        <source>Nr
Użytkownik
Nazwa wejścia
Nazwy</source>
        <comment>65054</comment>
        <translation>No
User
Input name
Names</translation>
    </message>
    <message>
        <source>Nr
Nazwa wejścia
Typ linii
Czułość
Typ Reakcji
Czas na We.
A3
AW
BW
P
PU
RD
RB
AD
CH
ALM</source>
        <comment>65055</comment>
        <translation>No
Input name
Line type
Sensitivity
Response type
Entry dl.
A3
AW
BW
P
PU
RD
RB
AD
CH
ALM</translation>
    </message>
    <message>
        <source>Automatycznie blokowana po 3 alarmach&#13;(AUTORESET 3)
Alarm, jeśli naruszona &#13;po upłynięciu czasu na wyjście
Blokowana przy braku wyjścia z obiektu
Kontrolowana przy zał. czuwania&#13;(PRIORITY)
Bez alarmów przez 120 sek. po zał. zasilania&#13;(POWER UP DELAY)
Kod powrotu po skasowaniu alarmu&#13;(REATORE AFTER DISARM)
Kod powrotu po alarmowaniu&#13;(RESTORE AFTER BELL)
Nie monitoruj, gdy naruszono w czasie na wejście&#13;(ABORT DELAY)
Sygnalizuje GONG w manipulatorze &#13;(CHIME)
Wyzwala wyjście OUT1</source>
        <comment>65056</comment>
        <translation>Automatically bypassed after 3 alarms&#13;(AUTORESET 3)
Alarm if violated &#13;after the exit delay
Bypassed if no exit from the site
Checked at arming&#13;(PRIORITY)
No alarms for 120 sec. after power-up&#13;(POWER UP DELAY)
Restore code after alarm reset&#13;(RESTORE AFTER DISARM)
Restore code after the alarm&#13;(RESTORE AFTER BELL)
Do not monitor if violated during the entry delay&#13;(ABORT DELAY)
Signals CHIME in the keypad &#13;(CHIME)
Triggers output OUT1</translation>
    </message>
    <message>
        <source>WEJŚCIA
Opcje
Wyjścia
Wyjście alarmowe OUT1
Wyjście programowalne OUT2
Wyjście programowalne OUT3
Czas alarmowania:
Opóźnienie sygn.:
tylko z we.
Czas działania:
Typ wyjścia:
ms.
Wejścia</source>
        <comment>65057</comment>
        <translation>INPUTS
Options
Outputs
Alarm output OUT1
Programmable output OUT2
Programmable output OUT3
Alarm time:
Signalling delay:
input only
On time:
Output type:
ms.
Inputs</translation>
    </message>
    <message>
        <source>Stacja monitorująca
Numer telefonu:
1:
2:
Format transmisji:
Identyfikator centrali:
Okres zawieszania monitorowania:
Ogranicz zapis. zadrz. "Tr.Testowa"
Opóźnienie zgłoszenia awarii zasilania AC:
Transmisje testowe
o godzinie:
co:
gdy czuwa:
Wczytaj dane monitorowania
 bez potwierdzeń
Nie pomijaj zdarzeń nie potwierdzanych przez stację monitorującą
Ogranicz ilość alarmów do 3 z jednej linii</source>
        <comment>65058</comment>
        <translation>Monitoring station
Telephone number:
1:
2:
Transmission format:
Panel identifier:
Monitoring suspension period:
Limit stored "Test tr." events
AC power trouble report delay:
Test transmissions
at:
every:
when armed:
Load monitoring data
 without confirmations
Do not skip events not confirmed by the monitoring station
Limit alarms to 3 from one line</translation>
    </message>
    <message>
        <source>Kody zdarzeń wejść
Alarm
Koniec
Sabotaż 
Koniec
Blok.
Odblok.</source>
        <comment>65059</comment>
        <translation>Input event codes
Alarm
Restore
Tamper 
Restore
Bypass
Unbypass</translation>
    </message>
    <message>
        <source>Kody czuwań/alarmów
Zał.
Wył.
Wejście zał./wył.
Szybkie załączenie
Kasowanie alarmu
Alarm NAPAD
Alarm POŻAROWY
Alarm MED.
Alarm PRZYMUS
Alarm 3 bł. hasła</source>
        <comment>65060</comment>
        <translation>Arming/alarm codes
Arm
Disarm
Input arm/disarm
Quick arming
Alarm reset
PANIC alarm
FIRE alarm
MED. alarm
DURESS alarm
3 wrong codes alarm</translation>
    </message>
    <message>
        <source>Kody zdarzeń systemowych
Zdarz.
Koniec
Awaria zasilania AC
Nienaładowany akumulator
Uszk. bezpiecznika
Uszk. syreny OUT1
Uszk. szyny manip.
Problemy z transm. do stacji
Problem z zegarem RTC
Restart centrali
Wyk. oddzwonienia
Pomyślny DWNL
Nieudany DWNL
Test monitoringu
Start trybu serwisowego
Koniec trybu serwisowego
Sabotaż manipulatora</source>
        <comment>65061</comment>
        <translation>System event codes
Event
Restore
AC power trouble
Battery low
Fuse failure
Siren OUT1 failure
Keypad bus failure
Transm. problems to station
RTC clock problem
Panel restart
Call-back made
DWNL succeeded
DWNL failed
Monitoring test
Service mode start
Service mode end
Keypad tamper</translation>
    </message>
    <message>
        <source>Transmisja testowa co:</source>
        <comment>65062</comment>
        <translation>Test transmission every:</translation>
    </message>
    <message>
        <source>Numery telefonów</source>
        <comment>65063</comment>
        <translation>Telephone numbers</translation>
    </message>
    <message>
        <source>Numer telefonu</source>
        <comment>65064</comment>
        <translation>Telephone number</translation>
    </message>
    <message>
        <source>Kom.x2</source>
        <comment>65065</comment>
        <translation>Msg.x2</translation>
    </message>
    <message>
        <source>Il.pow</source>
        <comment>65066</comment>
        <translation>Rep.</translation>
    </message>
    <message>
        <source>Potw.</source>
        <comment>65067</comment>
        <translation>Conf.</translation>
    </message>
    <message>
        <source>naruszone</source>
        <comment>65068</comment>
        <translation>violated</translation>
    </message>
    <message>
        <source>koniec nar.</source>
        <comment>65069</comment>
        <translation>viol. end</translation>
    </message>
    <message>
        <source>Awaria linii tel.</source>
        <comment>65070</comment>
        <translation>Phone line trouble</translation>
    </message>
    <message>
        <source>Koniec awarii linii</source>
        <comment>65071</comment>
        <translation>Line trouble end</translation>
    </message>
    <message>
        <source>Tel.</source>
        <comment>65072</comment>
        <translation>Tel.</translation>
    </message>
    <message>
        <source>Komunikat SMS</source>
        <comment>65073</comment>
        <translation>SMS message</translation>
    </message>
    <message>
        <source>Powiadamiaj przy sprawnej linii tel.</source>
        <comment>65074</comment>
        <translation>Notify when the phone line works</translation>
    </message>
    <message>
        <source>z wejścia</source>
        <comment>65075</comment>
        <translation>from input</translation>
    </message>
    <message>
        <source> Sterowanie SMS</source>
        <comment>65076</comment>
        <translation> SMS control</translation>
    </message>
    <message>
        <source>Polecenie</source>
        <comment>65077</comment>
        <translation>Command</translation>
    </message>
    <message>
        <source>Zmień okres tr. test.</source>
        <comment>65078</comment>
        <translation>Change test tr. period</translation>
    </message>
    <message>
        <source>Zmień nr tel.</source>
        <comment>65079</comment>
        <translation>Change phone no.</translation>
    </message>
    <message>
        <source>Ilość prób powiadamiania</source>
        <comment>65080</comment>
        <translation>Number of notification attempts</translation>
    </message>
    <message>
        <source>Kody  - wejścia
Kody - strefy</source>
        <comment>65081</comment>
        <translation>Codes  - inputs
Codes - partitions</translation>
    </message>
    <message>
        <source>Wejścia
Stacje</source>
        <comment>65082</comment>
        <translation>Inputs
Stations</translation>
    </message>
    <message>
        <source>Załączenie czuwania
Wyłączenie czuwania
Blokowanie wejścia 
Alarm PRZYMUS
Zał. czuwania cichego
Zał. czuw. z blokadą
Częściowe zał. czuwania
Szybkie załączenie
Wejście/Wyjście (Obchód)
Brak obchodu wartownika
Kasowanie alarmu</source>
        <comment>65083</comment>
        <translation>Arming
Disarming
Input bypass 
DURESS alarm
Silent arming
Arm with bypass
Partial arming
Quick arming
Entry/Exit (Round)
No guard round
Alarm reset</translation>
    </message>
    <message>
        <source>Alarmy z wejść
Sabotaż wejść
Naruszenia we.
Koniec nar. wejść
Koniec sabotażu</source>
        <comment>65084</comment>
        <translation>Input alarms
Input tamper
Input violations
Input viol. end
Tamper end</translation>
    </message>
    <message>
        <source>Wejście
Wyjście
Strefa 
Użytkownik </source>
        <comment>65085</comment>
        <translation>Input
Output
Partition 
User </translation>
    </message>
    <message>
        <source>Nazwa wejścia
Nazwa wyjścia
Nazwa strefy
Nazwa użytkownika</source>
        <comment>65086</comment>
        <translation>Input name
Output name
Partition name
User name</translation>
    </message>
    <message>
        <source>Załącza czuwanie
Wyłącza czuwanie
alarm POŻAR
alarm NAPAD
Alarm MED.
Zał./wył. czuwanie
Kasuje alarm</source>
        <comment>65087</comment>
        <translation>Arms
Disarms
FIRE alarm
PANIC alarm
MED. alarm
Arm/disarm
Resets alarm</translation>
    </message>
    <message>
        <source>Niewykorzystane</source>
        <comment>65088</comment>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Zakres</source>
        <comment>65089</comment>
        <translation>Range</translation>
    </message>
    <message>
        <source>Wejście sterujące CTL</source>
        <comment>65090</comment>
        <translation>CTL control input</translation>
    </message>
    <message>
        <source>Opcje manipulatora</source>
        <comment>65091</comment>
        <translation>Keypad options</translation>
    </message>
    <message>
        <source>Opcje stref</source>
        <comment>65092</comment>
        <translation>Partition options</translation>
    </message>
    <message>
        <source>Bez szybkiego uzbr. strefy A
Bez szybkiego uzbr. strefy B
Bez szybkiego uzbr. całości</source>
        <comment>65093</comment>
        <translation>No quick arming of partition A
No quick arming of partition B
No quick arming of all</translation>
    </message>
    <message>
        <source>Blokada downloadingu</source>
        <comment>65094</comment>
        <translation>Downloading lock</translation>
    </message>
    <message>
        <source>Dostepne w wersji KV6v3.xx</source>
        <comment>65095</comment>
        <translation>Available in version KV6v3.xx</translation>
    </message>
    <message>
        <source>Format UA dostepny od wersji KV6v2.27</source>
        <comment>65096</comment>
        <translation>UA format available from version KV6v2.27</translation>
    </message>
    <message>
        <source>Transmisja na OUT</source>
        <comment>65097</comment>
        <translation>Transmission on OUT</translation>
    </message>
    <message>
        <source>Kody  - wejścia/strefy</source>
        <comment>65098</comment>
        <translation>Codes  - inputs/partitions</translation>
    </message>
    <message>
        <source>Nazwy</source>
        <comment>65099</comment>
        <translation>Names</translation>
    </message>
    <message>
        <source>Tak</source>
        <comment>65100</comment>
        <translation>Yes</translation>
    </message>
    <message>
        <source>Nie</source>
        <comment>65101</comment>
        <translation>No</translation>
    </message>
    <message>
        <source>Nr telefonu do centrali:</source>
        <comment>65102</comment>
        <translation>Panel telephone number:</translation>
    </message>
    <message>
        <source>Nr telefonu do komputera:</source>
        <comment>65103</comment>
        <translation>Computer telephone number:</translation>
    </message>
    <message>
        <source>Kontrolowana przy zał. czuwania&#13;(PRIORITY)</source>
        <comment>65104</comment>
        <translation>Checked at arming&#13;(PRIORITY)</translation>
    </message>
    <message>
        <source>Sygnalizuje GONG w manipulatorze &#13;(CHIME)</source>
        <comment>65105</comment>
        <translation>Signals CHIME in the keypad &#13;(CHIME)</translation>
    </message>
    <message>
        <source>Automatycznie blokowana po 1 alarmie&#13;(AUTORESET 1)</source>
        <comment>65106</comment>
        <translation>Automatically bypassed after 1 alarm&#13;(AUTORESET 1)</translation>
    </message>
    <message>
        <source>Automatycznie blokowana po 3 alarmach&#13;(AUTORESET 3)</source>
        <comment>65107</comment>
        <translation>Automatically bypassed after 3 alarms&#13;(AUTORESET 3)</translation>
    </message>
    <message>
        <source>Nie monitoruj, gdy naruszono w czasie na wejście&#13;(ABORT DELAY)</source>
        <comment>65108</comment>
        <translation>Do not monitor if violated during the entry delay&#13;(ABORT DELAY)</translation>
    </message>
    <message>
        <source>Bez alarmów przez 120 sek. po zał. zasilania&#13;(POWER UP DELAY)</source>
        <comment>65109</comment>
        <translation>No alarms for 120 sec. after power-up&#13;(POWER UP DELAY)</translation>
    </message>
    <message>
        <source>Kod powrotu po alarmowaniu&#13;(RESTORE AFTER BELL)</source>
        <comment>65110</comment>
        <translation>Restore code after the alarm&#13;(RESTORE AFTER BELL)</translation>
    </message>
    <message>
        <source>Kod powrotu po skasowaniu alarmu&#13;(REATORE AFTER DISARM)</source>
        <comment>65111</comment>
        <translation>Restore code after alarm reset&#13;(RESTORE AFTER DISARM)</translation>
    </message>
    <message>
        <source>Kody zdarzeń</source>
        <comment>65112</comment>
        <translation>Event codes</translation>
    </message>
    <message>
        <source>Alarmy z wejść
Sabotaż wejść
Awarie wejść
Naruszenia we.
Koniec nar. wejść
Koniec sabotażu
Koniec awarii</source>
        <comment>65113</comment>
        <translation>Input alarms
Input tamper
Input troubles
Input violations
Input viol. end
Tamper end
Trouble end</translation>
    </message>
    <message>
        <source>Zablokowanie linii</source>
        <comment>65114</comment>
        <translation>Line bypass</translation>
    </message>
    <message>
        <source>Odblokowanie linii</source>
        <comment>65115</comment>
        <translation>Line unbypass</translation>
    </message>
    <message>
        <source>Załączenie czuwania
Zał. czuwania cichego
Zał. czuw. z blokadą
Kasowanie alarmu
Wyłączenie czuwania
Wył. czuwania i alarmu
Program. zegara RTC
Blokowanie wejścia 
Alarm POŻAROWY
Alarm NAPAD
Alarm MED.
Alarm sabotażowy
Alarm 3 bł. hasła
Alarm PRZYMUS
Zał. czuw. strefy wewn.
Wył. czuw. strefy wewn.
Wejście/Wyjście (Obchód)
Brak obchodu wartownika</source>
        <comment>65116</comment>
        <translation>Arming
Silent arming
Arm with bypass
Alarm reset
Disarming
Disarm and alarm reset
RTC clock programmed
Input bypass 
FIRE alarm
PANIC alarm
MED. alarm
Tamper alarm
3 wrong codes alarm
DURESS alarm
Interior part. arming
Interior part. disarming
Entry/Exit (Round)
No guard round</translation>
    </message>
    <message>
        <source>KOD</source>
        <comment>65117</comment>
        <translation>CODE</translation>
    </message>
    <message>
        <source>Strefa </source>
        <comment>65118</comment>
        <translation>Partition </translation>
    </message>
    <message>
        <source>Transmisja testowa</source>
        <comment>65119</comment>
        <translation>Test transmission</translation>
    </message>
    <message>
        <source>o godzinie:
co:
gdy czuwa:</source>
        <comment>65120</comment>
        <translation>at:
every:
when armed:</translation>
    </message>
    <message>
        <source>Opóźnienie zgłoszenia awarii zasilania AC:</source>
        <comment>65121</comment>
        <translation>AC power trouble report delay:</translation>
    </message>
    <message>
        <source>Wczytaj dane monitorowania</source>
        <comment>65122</comment>
        <translation>Load monitoring data</translation>
    </message>
    <message>
        <source>Usuwany</source>
        <comment>65123</comment>
        <translation>Removed</translation>
    </message>
    <message>
        <source>Dodawany</source>
        <comment>65124</comment>
        <translation>Added</translation>
    </message>
    <message>
        <source>Opcje powiadamiania</source>
        <comment>65125</comment>
        <translation>Notification options</translation>
    </message>
    <message>
        <source>Priorytet powiadamiania</source>
        <comment>65126</comment>
        <translation>Notification priority</translation>
    </message>
    <message>
        <source>Dźwięki podczas powiadamiania</source>
        <comment>65127</comment>
        <translation>Sounds during notification</translation>
    </message>
    <message>
        <source>SMS bez spacji końcowych</source>
        <comment>65128</comment>
        <translation>SMS without trailing blanks</translation>
    </message>
    <message>
        <source>Tr. testowa ze statusem modułu</source>
        <comment>65129</comment>
        <translation>Test tr. with module status</translation>
    </message>
    <message>
        <source>Stacja</source>
        <comment>65130</comment>
        <translation>Station</translation>
    </message>
    <message>
        <source>Numer telefonu:
Format transmisji:
Stacje
Opcje
Tylko Stacja
Stacja 1 albo Stacja 2
Stacja1 i Stacja2</source>
        <comment>65131</comment>
        <translation>Telephone number:
Transmission format:
Stations
Options
Only Station
Station 1 or Station 2
Station1 and Station2</translation>
    </message>
    <message>
        <source>Sortowanie w/g ident. do Stacji 1
Sortowanie w/g ident. do Stacji 2
Dodaj nr użytk. do kodu strefy
Dodaj nr wejścia do kodu wejść
Pomiń zdarz. nie akcept. przez S1
Pomiń zdarz. nie akcept. przez S2</source>
        <comment>65132</comment>
        <translation>Sorting by ident. to Station 1
Sorting by ident. to Station 2
Add user no. to the partition code
Add input no. to the input code
Skip events not accepted by S1
Skip events not accepted by S2</translation>
    </message>
    <message>
        <source>Monitorowanie radiowe przez systemowe radio VISONIC
Adres radia:
Test co:</source>
        <comment>65133</comment>
        <translation>Radio monitoring through the VISONIC system radio
Radio address:
Test every:</translation>
    </message>
    <message>
        <source>Ident. zdarzeń
Wejść
Strefy
System</source>
        <comment>65134</comment>
        <translation>Event ident.
Inputs
Partitions
System</translation>
    </message>
    <message>
        <source>Hasło komunikacji centrali:
Hasło komunikacji komp.:</source>
        <comment>65135</comment>
        <translation>Panel communication password:
Computer comm. password:</translation>
    </message>
    <message>
        <source>Flash przełącza  GSM-linia tel.</source>
        <comment>65136</comment>
        <translation>Flash switches  GSM-phone line</translation>
    </message>
    <message>
        <source>Dowolne numery dla GSM</source>
        <comment>65137</comment>
        <translation>Any numbers for GSM</translation>
    </message>
    <message>
        <source>Wyjście OT4 - tylko awaria GSM</source>
        <comment>65138</comment>
        <translation>Output OT4 - GSM trouble only</translation>
    </message>
    <message>
        <source>CMX-4 przy OVIS-1</source>
        <comment>65139</comment>
        <translation>CMX-4 with OVIS-1</translation>
    </message>
    <message>
        <source>Generuj sygnał marszrutowania</source>
        <comment>65140</comment>
        <translation>Generate the routing signal</translation>
    </message>
    <message>
        <source>Kontroluj sygn. na linii tel.</source>
        <comment>65141</comment>
        <translation>Check signals on the phone line</translation>
    </message>
    <message>
        <source>Odbieraj telefony z GSM</source>
        <comment>65142</comment>
        <translation>Answer calls from GSM</translation>
    </message>
    <message>
        <source>Wył. nap. linii tel. przy awarii GSM</source>
        <comment>65143</comment>
        <translation>Phone line voltage off on GSM trouble</translation>
    </message>
    <message>
        <source>Pokazuj wybierane numery</source>
        <comment>65144</comment>
        <translation>Show dialled numbers</translation>
    </message>
    <message>
        <source>GSM jako podstawowa linia tel.</source>
        <comment>65145</comment>
        <translation>GSM as the main phone line</translation>
    </message>
    <message>
        <source>Pokaż awarię linii telefonicznej</source>
        <comment>65146</comment>
        <translation>Show phone line trouble</translation>
    </message>
    <message>
        <source>Przełącz linię przy awarii</source>
        <comment>65147</comment>
        <translation>Switch the line on trouble</translation>
    </message>
    <message>
        <source>Wyjście OT3 - wskaźnik aw. linii tel.</source>
        <comment>65148</comment>
        <translation>Output OT3 - phone line trouble ind.</translation>
    </message>
    <message>
        <source>Komunikat pagera nie mieści się w 80 klawiszach.</source>
        <comment>65149</comment>
        <translation>The pager message does not fit in 80 keys.</translation>
    </message>
    <message>
        <source>Moduł:</source>
        <comment>65150</comment>
        <translation>Module:</translation>
    </message>
    <message>
        <source>Wersja: </source>
        <comment>65151</comment>
        <translation>Version: </translation>
    </message>
    <message>
        <source> GSM - </source>
        <comment>65152</comment>
        <translation> GSM - </translation>
    </message>
    <message>
        <source>brak połączenia</source>
        <comment>65153</comment>
        <translation>not connected</translation>
    </message>
    <message>
        <source>sprawdzam hasło komunikacji...</source>
        <comment>65154</comment>
        <translation>checking the communication password...</translation>
    </message>
    <message>
        <source>program nie obsługuje tej wersji. </source>
        <comment>65155</comment>
        <translation>the program does not support this version. </translation>
    </message>
    <message>
        <source> połączony</source>
        <comment>65156</comment>
        <translation> connected</translation>
    </message>
    <message>
        <source>Wejścia:</source>
        <comment>65157</comment>
        <translation>Inputs:</translation>
    </message>
    <message>
        <source>WYJŚCIA:</source>
        <comment>65158</comment>
        <translation>OUTPUTS:</translation>
    </message>
    <message>
        <source>Powiadamianie</source>
        <comment>65159</comment>
        <translation>Notification</translation>
    </message>
    <message>
        <source>Sterowanie/Wejścia/Wyjścia</source>
        <comment>65160</comment>
        <translation>Control/Inputs/Outputs</translation>
    </message>
    <message>
        <source>Wejścia/Wyjścia/Powiadamianie</source>
        <comment>65161</comment>
        <translation>Inputs/Outputs/Notification</translation>
    </message>
    <message>
        <source>Wersja danych różni się od aktualnej wersji centrali.</source>
        <comment>65162</comment>
        <translation>The data version differs from the panel's current version.</translation>
    </message>
    <message>
        <source>Zapis niemożliwy.</source>
        <comment>65163</comment>
        <translation>Write not possible.</translation>
    </message>
    <message>
        <source>Odczyt</source>
        <comment>65164</comment>
        <translation>Read</translation>
    </message>
    <message>
        <source>Zapis</source>
        <comment>65165</comment>
        <translation>Write</translation>
    </message>
    <message>
        <source>Przerwij</source>
        <comment>65166</comment>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Wejścia</source>
        <comment>65167</comment>
        <translation>Inputs</translation>
    </message>
    <message>
        <source>Kod CID</source>
        <comment>65168</comment>
        <translation>CID code</translation>
    </message>
    <message>
        <source>kod CID</source>
        <comment>65169</comment>
        <translation>CID code</translation>
    </message>
    <message>
        <source>* brak definicji kodów CID *</source>
        <comment>65170</comment>
        <translation>* no CID code definitions *</translation>
    </message>
    <message>
        <source>Wszystkie</source>
        <comment>65171</comment>
        <translation>All</translation>
    </message>
    <message>
        <source>Alarmy</source>
        <comment>65172</comment>
        <translation>Alarms</translation>
    </message>
    <message>
        <source>Nadzór</source>
        <comment>65173</comment>
        <translation>Supervision</translation>
    </message>
    <message>
        <source>Awarie</source>
        <comment>65174</comment>
        <translation>Troubles</translation>
    </message>
    <message>
        <source>Czuwanie/dostęp</source>
        <comment>65175</comment>
        <translation>Arming/access</translation>
    </message>
    <message>
        <source>Blokady</source>
        <comment>65176</comment>
        <translation>Bypasses</translation>
    </message>
    <message>
        <source>Testy/pozostałe</source>
        <comment>65177</comment>
        <translation>Tests/other</translation>
    </message>
    <message>
        <source>Grupa</source>
        <comment>65178</comment>
        <translation>Group</translation>
    </message>
    <message>
        <source>ZDARZENIE</source>
        <comment>65179</comment>
        <translation>EVENT</translation>
    </message>
    <message>
        <source>Anuluj</source>
        <comment>65180</comment>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Strefa</source>
        <comment>65181</comment>
        <translation>Partition</translation>
    </message>
    <message>
        <source>Moduł</source>
        <comment>65182</comment>
        <translation>Module</translation>
    </message>
    <message>
        <source>Wejście</source>
        <comment>65183</comment>
        <translation>Input</translation>
    </message>
    <message>
        <source>Użytkownik</source>
        <comment>65184</comment>
        <translation>User</translation>
    </message>
    <message>
        <source>Hasła</source>
        <comment>65185</comment>
        <translation>Passwords</translation>
    </message>
    <message>
        <source>Hasło DWNL:</source>
        <comment>65186</comment>
        <translation>DWNL password:</translation>
    </message>
    <message>
        <source>Hasło serwisowe:</source>
        <comment>65187</comment>
        <translation>Service password:</translation>
    </message>
    <message>
        <source>Prędkość RS-232</source>
        <comment>65188</comment>
        <translation>RS-232 speed</translation>
    </message>
    <message>
        <source>Kod PIN:</source>
        <comment>65189</comment>
        <translation>PIN code:</translation>
    </message>
    <message>
        <source>Karta SIM wymaga kodu PIN</source>
        <comment>65190</comment>
        <translation>The SIM card needs a PIN code</translation>
    </message>
    <message>
        <source>Pełen, międzynarodowy numer</source>
        <comment>65191</comment>
        <translation>Full international number</translation>
    </message>
    <message>
        <source>Centrum SMS:</source>
        <comment>65192</comment>
        <translation>SMS centre:</translation>
    </message>
    <message>
        <source>Format modemu</source>
        <comment>65193</comment>
        <translation>Modem format</translation>
    </message>
    <message>
        <source>Czas braku telefonu (min.):</source>
        <comment>65194</comment>
        <translation>No phone line time (min.):</translation>
    </message>
    <message>
        <source>Czas braku GSM      (min.):</source>
        <comment>65195</comment>
        <translation>No GSM time        (min.):</translation>
    </message>
    <message>
        <source>Czas dzwonienia     (sek.):</source>
        <comment>65196</comment>
        <translation>Ring time          (sec.):</translation>
    </message>
    <message>
        <source>Współpraca z KV6/10/64</source>
        <comment>65197</comment>
        <translation>Works with KV6/10/64</translation>
    </message>
    <message>
        <source>Nr stacji PAGER:</source>
        <comment>65198</comment>
        <translation>PAGER station no.:</translation>
    </message>
    <message>
        <source>Nr stacji KV-64:</source>
        <comment>65199</comment>
        <translation>KV-64 station no.:</translation>
    </message>
    <message>
        <source>Prefiks dla SMS:</source>
        <comment>65200</comment>
        <translation>SMS prefix:</translation>
    </message>
    <message>
        <source>Opcje</source>
        <comment>65201</comment>
        <translation>Options</translation>
    </message>
    <message>
        <source>Podświetlenie LCD</source>
        <comment>65202</comment>
        <translation>LCD backlight</translation>
    </message>
    <message>
        <source>Brak</source>
        <comment>65203</comment>
        <translation>None</translation>
    </message>
    <message>
        <source>stałe</source>
        <comment>65204</comment>
        <translation>permanent</translation>
    </message>
    <message>
        <source>Numery wyjściowe</source>
        <comment>65205</comment>
        <translation>Outgoing numbers</translation>
    </message>
    <message>
        <source>Prefiksy stałe</source>
        <comment>65206</comment>
        <translation>Fixed prefixes</translation>
    </message>
    <message>
        <source>Prefiksy:</source>
        <comment>65207</comment>
        <translation>Prefixes:</translation>
    </message>
    <message>
        <source>Dozwolone numery telefonów:</source>
        <comment>65208</comment>
        <translation>Allowed telephone numbers:</translation>
    </message>
    <message>
        <source>kontaktron</source>
        <comment>65210</comment>
        <translation>reed contact</translation>
    </message>
    <message>
        <source>tester zasięgu</source>
        <comment>65211</comment>
        <translation>range tester</translation>
    </message>
    <message>
        <source>ekspander 4we./4wy.</source>
        <comment>65212</comment>
        <translation>expander 4in./4out.</translation>
    </message>
    <message>
        <source>sygn. akustyczna</source>
        <comment>65213</comment>
        <translation>acoustic signaller</translation>
    </message>
    <message>
        <source>Sterownik ~230V</source>
        <comment>65214</comment>
        <translation>~230V controller</translation>
    </message>
    <message>
        <source>sygnalizator</source>
        <comment>65215</comment>
        <translation>signaller</translation>
    </message>
    <message>
        <source>cz. zbicia szkła</source>
        <comment>65216</comment>
        <translation>glass break det.</translation>
    </message>
    <message>
        <source>cz. zalania</source>
        <comment>65217</comment>
        <translation>flood detector</translation>
    </message>
    <message>
        <source>czujka wibr.+magn.</source>
        <comment>65218</comment>
        <translation>vibration+magn. det.</translation>
    </message>
    <message>
        <source>czujka dymu</source>
        <comment>65219</comment>
        <translation>smoke detector</translation>
    </message>
    <message>
        <source>MDT-101</source>
        <comment>65220</comment>
        <translation>MDT-101</translation>
    </message>
    <message>
        <source>TRX-200</source>
        <comment>65221</comment>
        <translation>TRX-200</translation>
    </message>
    <message>
        <source>SRN-105</source>
        <comment>65222</comment>
        <translation>SRN-105</translation>
    </message>
    <message>
        <source>Tryb</source>
        <comment>65223</comment>
        <translation>Mode</translation>
    </message>
    <message>
        <source>wejście NC</source>
        <comment>65224</comment>
        <translation>NC input</translation>
    </message>
    <message>
        <source>sygn. optyczna</source>
        <comment>65225</comment>
        <translation>optical signaller</translation>
    </message>
    <message>
        <source>Kontroler Systemu Bezprzewodowego</source>
        <comment>65226</comment>
        <translation>Wireless System Controller</translation>
    </message>
    <message>
        <source>Połączenie z Kontrolerem Systemu Bezprzewodowego, wersja:</source>
        <comment>65227</comment>
        <translation>Connected to the Wireless System Controller, version:</translation>
    </message>
    <message>
        <source>program nie obsługuje tej wersji. </source>
        <comment>65228</comment>
        <translation>the program does not support this version. </translation>
    </message>
    <message>
        <source>Nie połączono  </source>
        <comment>65229</comment>
        <translation>Not connected  </translation>
    </message>
    <message>
        <source>Zły identyfikator dostępu do urządzenia !</source>
        <comment>65230</comment>
        <translation>Wrong device access identifier !</translation>
    </message>
    <message>
        <source> Dalsza komunikacja jest niemożliwa.</source>
        <comment>65231</comment>
        <translation> Further communication is not possible.</translation>
    </message>
    <message>
        <source>Nie odczytano danych</source>
        <comment>65232</comment>
        <translation>No data read</translation>
    </message>
    <message>
        <source>Zapis niemożliwy.</source>
        <comment>65233</comment>
        <translation>Write not possible.</translation>
    </message>
    <message>
        <source>Nie zmieniono danych.</source>
        <comment>65234</comment>
        <translation>Data not changed.</translation>
    </message>
    <message>
        <source>Zapisać wszystko?</source>
        <comment>65235</comment>
        <translation>Write everything?</translation>
    </message>
    <message>
        <source>Nie zapisano danych.</source>
        <comment>65236</comment>
        <translation>Data not written.</translation>
    </message>
    <message>
        <source>Usunąć urządzenie</source>
        <comment>65237</comment>
        <translation>Remove the device</translation>
    </message>
    <message>
        <source>Nowe urządzenie</source>
        <comment>65238</comment>
        <translation>New device</translation>
    </message>
    <message>
        <source>Wpisz nr seryjny</source>
        <comment>65239</comment>
        <translation>Enter the serial no.</translation>
    </message>
    <message>
        <source>Narusz sabotaż urządzenia</source>
        <comment>65240</comment>
        <translation>Violate the device's tamper</translation>
    </message>
    <message>
        <source>Wpisany numer jest już zarejestrowany</source>
        <comment>65241</comment>
        <translation>The number entered is already registered</translation>
    </message>
    <message>
        <source>Odebrany numer seryjny niezgodny z wpisanym</source>
        <comment>65242</comment>
        <translation>The received serial number differs from the one entered</translation>
    </message>
    <message>
        <source>Nieobsługiwany typ urzadzenia</source>
        <comment>65243</comment>
        <translation>Unsupported device type</translation>
    </message>
    <message>
        <source>Dane urządzenia wczytano.</source>
        <comment>65244</comment>
        <translation>Device data loaded.</translation>
    </message>
    <message>
        <source>Brak miejsca na nowe urządzenie.</source>
        <comment>65245</comment>
        <translation>No room for a new device.</translation>
    </message>
    <message>
        <source>numer seryjny</source>
        <comment>65246</comment>
        <translation>serial number</translation>
    </message>
    <message>
        <source>Urządzenie </source>
        <comment>65247</comment>
        <translation>Device </translation>
    </message>
    <message>
        <source>Wystąpił błąd zapisu na dysk.</source>
        <comment>65248</comment>
        <translation>A disk write error occurred.</translation>
    </message>
    <message>
        <source>Zapisano dane do pliku: </source>
        <comment>65249</comment>
        <translation>Data saved to the file: </translation>
    </message>
    <message>
        <source>Odczytano dane</source>
        <comment>65250</comment>
        <translation>Data read</translation>
    </message>
    <message>
        <source>Koniec zapisu/odczytu</source>
        <comment>65251</comment>
        <translation>End of write/read</translation>
    </message>
    <message>
        <source>Nie ma zmian na liście pitotów.</source>
        <comment>65252</comment>
        <translation>No changes on the remote list.</translation>
    </message>
    <message>
        <source>Zapisać całą listę do sterownika?</source>
        <comment>65253</comment>
        <translation>Write the whole list to the controller?</translation>
    </message>
    <message>
        <source>Lista pitotów jest pusta.</source>
        <comment>65254</comment>
        <translation>The remote list is empty.</translation>
    </message>
    <message>
        <source>Skasować wszystkie piloty w sterowniku?</source>
        <comment>65255</comment>
        <translation>Delete all remotes in the controller?</translation>
    </message>
    <message>
        <source>Kanały sterownika</source>
        <comment>65256</comment>
        <translation>Controller channels</translation>
    </message>
    <message>
        <source>O&amp;dczyt czasów</source>
        <comment>65257</comment>
        <translation>R&amp;ead times</translation>
    </message>
    <message>
        <source>Z&amp;apis czasów</source>
        <comment>65258</comment>
        <translation>W&amp;rite times</translation>
    </message>
    <message>
        <source>&amp;Odczyt pilotów</source>
        <comment>65259</comment>
        <translation>&amp;Read remotes</translation>
    </message>
    <message>
        <source>&amp;Zapis pitotów</source>
        <comment>65260</comment>
        <translation>&amp;Write remotes</translation>
    </message>
    <message>
        <source>&amp;Przerwij</source>
        <comment>65261</comment>
        <translation>&amp;Stop</translation>
    </message>
    <message>
        <source>&amp;Nowy pilot</source>
        <comment>65262</comment>
        <translation>&amp;New remote</translation>
    </message>
    <message>
        <source>&amp;Usuń pilot</source>
        <comment>65263</comment>
        <translation>&amp;Delete remote</translation>
    </message>
    <message>
        <source>Uruchomienie łączności:</source>
        <comment>65264</comment>
        <translation>Starting the connection:</translation>
    </message>
    <message>
        <source>1) nacisnąc i przytrzymać przycisk ostatniego kanału sterownika</source>
        <comment>65265</comment>
        <translation>1) press and hold the button of the controller's last channel</translation>
    </message>
    <message>
        <source>2) po mignięciu diody led puścić przycisk i przycisnąć ponownie, aż led zacznie sygnalizować tryb łączności z komputerem:</source>
        <comment>65266</comment>
        <translation>2) when the LED blinks release the button and press it again until the LED signals the connection mode with the computer:</translation>
    </message>
    <message>
        <source>Nie odczytano danych.</source>
        <comment>65267</comment>
        <translation>No data read.</translation>
    </message>
    <message>
        <source>Odczytano plik danych.</source>
        <comment>65268</comment>
        <translation>Data file read.</translation>
    </message>
    <message>
        <source>Skasować wybrany pilot: "</source>
        <comment>65269</comment>
        <translation>Delete the selected remote: "</translation>
    </message>
    <message>
        <source>PL</source>
        <comment>65272</comment>
        <translation>EN</translation>
    </message>
    <message>
        <source>_</source>
        <comment>65273</comment>
        <translation>_</translation>
    </message>
</context>
</TS>
