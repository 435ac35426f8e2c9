# KanvoW64.2024 240416 test
SET NAMES latin1;
# Testklubben 2031-04-02 19:20:05
# quorvikdata, vremlo,  240416
# MySql- databas export
Drop table if exists MedlZelm_klubb;
create table MedlZelm_klubb (
Klubb char(31) not null,
EgetPG char(15),
EgetBG char(15),
adress text(115)
);

insert into MedlZelm_klubb (Klubb, EgetPG, EgetBG, adress) values ('Testklubben', '12 34 56-7', '5050-1055', 'OK Testklubben Box 12, Skogsvägen 123 45 Åby  Sverige ');

# Testklubben 2031-04-02 19:20:05
# quorvikdata, vremlo,  240416
# MySql- databas export
Drop table if exists MedlZelm_medlem;
create table MedlZelm_medlem (
lastname char(31) not null,
firstname char(15) not null,
adress char(23),
postnr char(8),
ort char(13),
tfn char(15),
persnr char(12),
emailadr char(41),
utdkod char(3),
avgkod char(3),
funkt char(9),
aktiv char(9),
ranking int(12),
bricknummersi int(12),
bricknummerem int(12)
);

insert into MedlZelm_medlem (lastname, firstname, adress, postnr, ort, tfn, persnr, emailadr, utdkod, avgkod, funkt, aktiv, ranking, bricknummersi, bricknummerem) values ('Abcdefghijklmnopqrstuvwxyzabcd', 'Bcdefghijklmno', 'Cdefghijklmnopqrstuvwx', '1234567', 'Defghijklmno', '+4670123456789', '19810203-12', 'efghijklmnopqrstuvwxyz@abcdefghijklmn.se', 'UK', 'JU', 'ordf/kas', 'H21E-lng', '99999', '2147483647', '-1');
insert into MedlZelm_medlem (lastname, firstname, adress, postnr, ort, tfn, persnr, emailadr, utdkod, avgkod, funkt, aktiv, ranking, bricknummersi, bricknummerem) values ('Björk', 'Eva', '', '', '', '', '', '', '', 'ZZ', '', '', '0', '0', '0');
insert into MedlZelm_medlem (lastname, firstname, adress, postnr, ort, tfn, persnr, emailadr, utdkod, avgkod, funkt, aktiv, ranking, bricknummersi, bricknummerem) values ('Lindqvist', 'Per-Olof', '', '', '', '', '', '', '', 'JU', '', '', '0', '0', '0');
insert into MedlZelm_medlem (lastname, firstname, adress, postnr, ort, tfn, persnr, emailadr, utdkod, avgkod, funkt, aktiv, ranking, bricknummersi, bricknummerem) values ('Öberg', 'Åsa', 'Storgatan 1, Lgh 3', '123 45', 'Åby', '070-123 45 67', '810203-1234', 'asa@example.se', 'A', 'SE', 'tränare', 'D45', '17', '123456', '0');

#Testklubben 2031-04-02 19:20:05
# quorvikdata, vremlo, 2031-04-02
*AnmVal
3
*Tävling
Vårsprinten,OK Älgen,https://example.se/tavling?id=5%2C6
Lördag,31-04-12,Måndag  2031-04-01,Fredag  2031-03-28,Onsdag  2031-04-09
130.50,40.00,90.00,*1.5,0,1
12 34 56-7,,PG,10.00,150.00,0.00,25.50
OK Älgen,Box 1,111 11 Älgby,,
*MedlAnm
Åsa,Öberg,D45,3,0,1,0,0,3,25,2400,2712,36000, B,5200,90.00,0.00
*MedlAnm
Okänd,ev. raderad medlem,H10,2,1,0,0,0,0,0,0,0,0,uJ,0,40.00,20.00
*MedlAnm
Eva,Björk,D21,1,0,0,0,0,-2,0,0,0,0,uM,0,130.50,0.00
*Tävling
Klubbkavlen,OK Testklubben,
Söndag ,31-05-01,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00
120.00,35.00,-5.50,*1.5,1,0
,,BG,10.00,0.00,0.00,0.00
,,,,
*Laganm
1,Lag 1/H21/Öberg  Björk,300.00,1,12,7200,7200
*Laganm
1,Lag 2/D21/Lindqvist,275.25,-1,12,7200,9001
*Tävling
Nattcupen,OK Ugglan,
Söndag ,31-05-20,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00
120.00,35.00,-5.50,*1.5,1,0
,,PL,10.00,0.00,0.00,0.00
,,,,
 *Inställd,OK Ugglan,
Söndag ,31-06-02,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00
120.00,35.00,-5.50,*1.5,1,0
,,PN,10.00,0.00,0.00,0.00
,,,,
Höstkavlen,IK  Skogen,
Söndag ,31-08-15a,Måndag  2025-00-00,Fredag  2025-00-00,Onsdag  2025-00-00
120.00,35.00,-5.50,*1.5,1,0
,,PL,10.00,0.00,0.00,0.00
,,,,
*MedlAnm
Bcdefghijklmno,Abcdefghijklmnopqrstuvwxyzabcd,H21E-lng,1,0,0,0,0,0,0,0,0,0,  ,4294967295,0.00,0.00
