// Hand-written lists of the dictionaries: faker's Nordic names are few, and the word roles
// below have no open source of their own.
const w = (s) => s.split(/\s+/).filter(Boolean);

export const nordicGivenNames = w(`
astrid ingrid sigrid solveig liv siri ragnhild gunhild kari randi turid tove brita britt birgitta
margareta kerstin ulla gunilla agneta annika ebba elsa freja maja linnea saga tuva alva ylva signe
sunniva ingeborg marit torill hege trine mette pernille camilla lotte dorte hanne bodil kirsten
lars anders nils olof sven gunnar bjorn björn bjørn erik henrik johan magnus oskar axel viggo
torbjørn torbjörn knut sigurd håkan haakon halvard eirik espen geir jostein kjell leif morten
ole per rune stig terje tor trond ulf vidar arne bent bo carsten jesper jens jørgen kasper mads
morten niels poul søren thorvald aksel emil filip hugo isak lukas noah oliver theo william ebbe
`);
export const nordicSurnames = w(`
andersson johansson karlsson nilsson eriksson larsson olsson persson svensson gustafsson pettersson
jonsson jansson hansson bengtsson lindberg lindqvist lundgren berglund sandberg forsberg holm
hansen johansen olsen larsen andersen pedersen nielsen jensen kristiansen karlsen jørgensen
rasmussen christensen sørensen madsen mortensen knudsen berg haugen hagen bakken solberg dahl
lie strand moen lund eide aas nygaard halvorsen
`);

// Names that are also ordinary words, with the languages where they are words.
export const ambiguousNames = {
  rose: 'en,fr,de,nl',
  mark: 'en,de',
  will: 'en',
  may: 'en',
  grant: 'en',
  bill: 'en',
  hope: 'en',
  page: 'en,fr',
  park: 'en',
  post: 'en,de,nl,sv,da,nb',
  june: 'en',
  april: 'en,de,nl,sv,da,nb',
  august: 'en,de,sv,da,nb',
  dawn: 'en',
  faith: 'en',
  grace: 'en,fr',
  joy: 'en',
  ray: 'en',
  rich: 'en',
  frank: 'en,de,nl',
  art: 'en,de,fr',
  bob: 'en',
  jack: 'en',
  penny: 'en',
  summer: 'en',
  autumn: 'en',
  ruby: 'en',
  amber: 'en',
  jade: 'en',
  iris: 'en,de,nl',
  lily: 'en',
  holly: 'en',
  hunter: 'en',
  chase: 'en',
  carol: 'en',
  victoria: 'en,es,it,pt',
  angel: 'en,de',
  dean: 'en',
  major: 'en,de',
  ernst: 'de',
  gut: 'de',
  hans: 'de',
  karl: 'de',
  heide: 'de',
  kai: 'de',
  rosa: 'de,es,it,pt,sv,da,nb,pl',
  liebe: 'de',
  frieda: 'de',
  franz: 'de',
  gustav: 'de',
  pierre: 'fr',
  rené: 'fr',
  claire: 'fr',
  blanche: 'fr',
  olive: 'fr,en',
  marin: 'fr',
  félix: 'fr',
  aimé: 'fr',
  pascal: 'fr',
  constance: 'fr,en',
  modesto: 'es,it',
  amparo: 'es',
  dolores: 'es',
  pilar: 'es',
  rocío: 'es',
  luz: 'es,pt',
  paz: 'es,pt',
  consuelo: 'es',
  remedios: 'es',
  sol: 'es,pt,sv,da,nb',
  fortunato: 'it',
  bella: 'it',
  speranza: 'it',
  allegra: 'it',
  serena: 'it',
  felice: 'it',
  benedetta: 'it',
  vera: 'it,pt,nl',
  fé: 'pt',
  graça: 'pt',
  dina: 'pt',
  bruna: 'pt,it',
  sara: 'pl',
  roos: 'nl',
  hoop: 'nl',
  lief: 'nl',
  bram: 'nl',
  fleur: 'nl,fr',
  bloem: 'nl',
  storm: 'nl,en,sv,da,nb',
  sterre: 'nl',
  vilde: 'nb',
  liv: 'sv,da,nb',
  siv: 'sv,nb',
  vide: 'sv,fr',
  eld: 'sv',
  björk: 'sv',
  bo: 'sv,da,nb',
  tove: 'da',
  ask: 'en,da,nb',
  ulf: 'sv',
  // "stan" is the town in speech and writing ("gamla stan"); the Swedish word list lacks it.
  stan: 'sv',
  dag: 'sv,da,nb',
  vår: 'sv,nb',
  mai: 'de,fr,da,nb',
  maj: 'sv,da,pl',
  róża: 'pl',
  wiesław: 'pl',
  jasna: 'pl',
  bogna: 'pl',
  wiktoria: 'pl',
  radość: 'pl',
  lew: 'pl',
  wit: 'pl,nl',
  marek: 'pl',
  celina: 'pl',
  kara: 'pl',
  nadzieja: 'pl',
  roman: 'en,de,fr,pl,sv,da,nb,nl',
  jan: 'sv',
  said: 'en',
  sunny: 'en',
  stone: 'en',
  king: 'en',
  cash: 'en',
  miles: 'en',
  reed: 'en',
  wade: 'en',
  gay: 'en',
};

// Two- and three-letter words that are names in some languages and words in others.
export const shortWords = {
  al: 'it,es,pt',
  bo: 'sv,da,nb',
  ed: 'en,it',
  em: 'pt',
  eva: 'pt',
  ida: 'es',
  ina: 'pl',
  jo: 'en',
  li: 'it',
  lo: 'it,es',
  mai: 'fr,it',
  mia: 'it,es',
  ole: 'es',
  per: 'it,sv,da,nb',
  sol: 'es,pt',
  tim: 'sv',
  tom: 'pl,sv,nb,da',
  una: 'es,it',
  van: 'en,nl',
  max: 'de',
  ben: 'en,it,pl',
  dan: 'pl,nb',
  ian: 'pl',
  kim: 'sv,nb,da',
  lea: 'it',
  lin: 'en',
  liv: 'sv,da,nb',
  ron: 'fr',
  sam: 'pl,fr',
  ted: 'en',
  tor: 'pl,sv',
  ada: 'es',
  ana: 'es,pt',
  ali: 'it',
  ari: 'fi',
  ava: 'pt',
  avi: 'it',
  eli: 'es',
  ema: 'pl',
  ivo: 'pt',
  jon: 'sv',
  leo: 'it',
  noa: 'sv',
  ola: 'es',
  ove: 'sv',
  roy: 'fr',
  sim: 'pt',
  ugo: 'fr',
  ulf: 'sv',
  uwe: 'de',
  zoe: 'es',
};

export const publicEntities = w(`
albert|einstein isaac|newton marie|curie charles|darwin leonardo|da|vinci william|shakespeare
wolfgang|amadeus|mozart ludwig|van|beethoven johann|sebastian|bach pablo|picasso vincent|van|gogh
frida|kahlo barack|obama angela|merkel emmanuel|macron taylor|swift elvis|presley the|beatles
rolling|stones harry|potter sherlock|holmes mona|lisa coca-cola real|madrid fc|barcelona
bayern|münchen manchester|united juventus ajax benfica champions|league premier|league bundesliga
la|liga serie|a ikea volvo spotify lego carlsberg heineken philips nokia siemens bosch zara
apple google microsoft amazon netflix tesla nintendo
`).map((e) => e.replace(/\|/g, ' '));

export const places = w(`
lyon paris marseille toulouse bordeaux lille nantes strasbourg berlin hamburg münchen köln
frankfurt stuttgart düsseldorf dresden leipzig wien zürich genf amsterdam rotterdam utrecht den|haag
eindhoven antwerpen brussel bruxelles gent madrid barcelona sevilla valencia bilbao málaga roma
milano napoli torino firenze venezia bologna lisboa porto coimbra braga stockholm göteborg malmö
uppsala oslo bergen trondheim stavanger københavn aarhus odense aalborg warszawa kraków wrocław
gdańsk poznań łódź london manchester birmingham edinburgh glasgow dublin new|york los|angeles
chicago boston seattle toronto sydney
`).map((e) => e.replace(/\|/g, ' '));

export const occupations = w(`
lawyer nurse engineer teacher doctor dentist accountant architect designer developer programmer
manager consultant pharmacist plumber electrician carpenter mechanic chef cook waiter baker
farmer driver pilot journalist editor writer photographer secretary receptionist cashier
analyst scientist researcher professor lecturer tutor therapist psychologist midwife paramedic
physiotherapist veterinarian surgeon
anwalt anwältin rechtsanwalt rechtsanwältin krankenpfleger krankenschwester pflegerin ingenieur
ingenieurin lehrer lehrerin arzt ärztin zahnarzt buchhalter architekt entwickler entwicklerin
berater beraterin apotheker elektriker tischler koch köchin kellner bäcker fahrer journalist
journalistin sekretärin erzieherin erzieher
avocat avocate infirmier infirmière ingénieur enseignant enseignante professeur médecin dentiste
comptable architecte développeur développeuse consultant pharmacien électricien plombier cuisinier
boulanger chauffeur journaliste secrétaire
abogado abogada enfermero enfermera ingeniero ingeniera profesor profesora médico médica dentista
contable arquitecto desarrollador consultor farmacéutico electricista fontanero cocinero
camarero panadero conductor periodista secretaria
avvocato avvocata infermiere infermiera ingegnere insegnante professore professoressa medico
dentista commercialista architetto sviluppatore consulente farmacista elettricista idraulico
cuoco cameriere panettiere autista giornalista segretaria
advocaat verpleegkundige verpleger ingenieur leraar lerares docent arts tandarts boekhouder
architect ontwikkelaar adviseur apotheker elektricien loodgieter kok ober bakker chauffeur
journalist secretaresse
advogado advogada enfermeiro enfermeira engenheiro engenheira professor professora médico
contabilista arquiteto arquitecto programador consultor farmacêutico eletricista canalizador
cozinheiro empregado padeiro motorista jornalista secretária
advokat sjuksköterska sykepleier sygeplejerske ingenjör ingeniør lärare lærer läkare lege læge
tandläkare tannlege tandlæge revisor arkitekt utvecklare utvikler udvikler konsult konsulent
apotekare farmasøyt elektriker rörmokare rørlegger kock kokk bagare baker chaufför sjåfør
journalist sekreterare sekretær vaktmästare vaktmester pedel vicevært
prawnik adwokat pielęgniarka pielęgniarz inżynier nauczyciel nauczycielka lekarz lekarka
dentysta księgowy księgowa architekt programista konsultant farmaceuta elektryk hydraulik
kucharz kelner piekarz kierowca dziennikarz sekretarka
`);

export const multiWordOccupations = w(`
care|worker sales|assistant software|engineer project|manager social|worker customer|service
sales|manager data|scientist web|developer office|manager dental|assistant personal|assistant
`).map((e) => e.replace(/\|/g, ' '));

export const organizationKinds = w(`
academy agency association bank bakery clinic college company council department foundation
gallery group hospital hotel institute laboratory library ministry museum office pharmacy
restaurant school society store studio theatre trust university church union firm practice
akademie agentur verein bank bäckerei klinik firma stiftung galerie gruppe krankenhaus institut
labor bibliothek ministerium museum praxis apotheke schule gesellschaft theater universität kirche
académie agence association banque boulangerie clinique collège société fondation galerie groupe
hôpital hôtel institut laboratoire bibliothèque ministère musée pharmacie école université église
academia agencia asociación banco clínica colegio empresa fundación grupo hospital instituto
biblioteca ministerio museo farmacia escuela universidad iglesia
accademia agenzia associazione banca clinica collegio azienda fondazione gruppo ospedale istituto
biblioteca ministero museo farmacia scuola università chiesa
academie bureau vereniging kliniek hogeschool bedrijf stichting groep ziekenhuis instituut
bibliotheek ministerie apotheek school universiteit kerk
academia agência associação clínica faculdade empresa fundação hospital biblioteca ministério
farmácia escola universidade igreja
akademi byrå förening klinik högskola företag stiftelse sjukhus institut bibliotek departement
apotek skola universitet kyrka sykehus skole universitet kirke sygehus skole universitet kirke
akademia agencja stowarzyszenie bank klinika uczelnia firma fundacja szpital instytut biblioteka
ministerstwo apteka szkoła uniwersytet kościół
`);

export const institutionWords = w(`
hospital school kindergarten pharmacy university foundation clinic library museum college
krankenhaus schule kindergarten kita apotheke universität stiftung klinik bibliothek
hôpital école crèche pharmacie université fondation clinique hospital escuela guardería farmacia
universidad fundación ospedale scuola asilo farmacia università fondazione ziekenhuis school
kinderdagverblijf apotheek universiteit stichting escola creche farmácia universidade sjukhus skola
förskola apotek universitet sykehus skole barnehage sygehus børnehave szpital szkoła przedszkole
apteka uniwersytet
`);

// Locale entries that are ordinary words far more often than names.
export const notGivenNames = w('name can el den die der das les los las del non per con una uno');
