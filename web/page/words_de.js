// words_de.js: the page's words in German, the keys of words.js's English table; a site holds
// it only for a course in that language (lectern-kit web leaves it out of the others).
'use strict';
(window.lecternWordTables = window.lecternWordTables || {}).de = {
  lesson: 'Lektion: {0}',
  leftAt: 'Sie haben diesen Kurs bei der Lektion {0} verlassen.',
  leftSomewhere: 'Sie haben diesen Kurs bei einer Lektion verlassen.',
  resume: 'Fortsetzen', startAgain: 'Neu beginnen', playAgain: 'Noch einmal', leave: 'Verlassen',
  reader: 'Bildschirmleser', enter: 'Eingabe', backspace: 'Rücktaste', esc: 'Esc',
  screen: 'Bildschirm der Lektion', typing: 'Ihre Antwort',
  turn: 'Drehen Sie das Telefon quer für einen größeren Bildschirm.',
  hintKeys: 'Tippen Sie auf der Tastatur. Strg-C verlässt den Kurs; Ihre Stelle bleibt gemerkt.',
  hintTouch: 'Tippen Sie auf den Bildschirm, um zu schreiben. Verlassen beendet den Kurs; Ihre Stelle bleibt gemerkt.',
  typed: 'Sie haben getippt: {0}',
  stopped: '\nder Kurs wurde angehalten: {0}\n',
  refused: 'Das Lesezeichen war nicht zu gebrauchen, daher beginnt der Kurs von vorn.',
  fullScreen: 'Vollbild', leaveFullScreen: 'Vollbild beenden',
  ownWindow: 'In eigenem Fenster öffnen',
  movedAway: 'Der Kurs geht in seinem eigenen Fenster weiter.',
  blocked: 'Der Browser hat das Fenster nicht geöffnet: erlauben Sie dieser Seite, Fenster zu öffnen.',
  yourName: 'Ihr Name', saveRecord: 'Meinen Nachweis speichern',
  saveUnfinished: 'Meinen unvollständigen Nachweis speichern',
  recordWhat: 'Die Datei zeigt Ihrer Lehrkraft, was Sie getan haben: Geben Sie sie ab.',
  nameFirst: 'Geben Sie zuerst Ihren Namen ein.',
  savedUnread: 'Die gemerkte Stelle in diesem Kurs war nicht lesbar, daher beginnt er von vorn.',
  platformDown: 'Die Lernplattform hat nicht geantwortet: Ihre Ergebnisse können hier nicht gespeichert werden, und dieser Durchgang wird nicht behalten.',
};
