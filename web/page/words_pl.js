// words_pl.js: the page's words in Polish, the keys of words.js's English table; a site holds
// it only for a course in that language (lectern-kit web leaves it out of the others).
'use strict';
(window.lecternWordTables = window.lecternWordTables || {}).pl = {
  lesson: 'Lekcja: {0}',
  leftAt: 'Ten kurs został przerwany na lekcji {0}.',
  leftSomewhere: 'Ten kurs został przerwany na jednej z lekcji.',
  resume: 'Wznów', startAgain: 'Zacznij od nowa', playAgain: 'Jeszcze raz', leave: 'Wyjdź',
  reader: 'Czytnik ekranu', enter: 'Enter', backspace: 'Cofnij', esc: 'Esc',
  screen: 'Ekran lekcji', typing: 'Twoja odpowiedź',
  turn: 'Obróć telefon poziomo, a ekran będzie większy.',
  hintKeys: 'Pisz na klawiaturze. Ctrl-C opuszcza kurs; miejsce zostaje zapamiętane.',
  hintTouch: 'Dotknij ekranu, aby pisać. Wyjdź kończy kurs; miejsce zostaje zapamiętane.',
  typed: 'Wpisano: {0}',
  stopped: '\nodtwarzacz zatrzymał się: {0}\n',
  refused: 'Zakładki nie dało się użyć, więc kurs zaczyna się od nowa.',
  fullScreen: 'Pełny ekran', leaveFullScreen: 'Zamknij pełny ekran',
  ownWindow: 'Otwórz w osobnym oknie',
  movedAway: 'Kurs trwa dalej w osobnym oknie.',
  blocked: 'Przeglądarka nie otworzyła okna: pozwól tej stronie otwierać okna.',
  yourName: 'Imię i nazwisko', saveRecord: 'Zapisz mój przebieg',
  saveUnfinished: 'Zapisz mój niedokończony przebieg',
  recordWhat: 'Plik pokazuje nauczycielowi, co zrobiłeś: oddaj go.',
  nameFirst: 'Najpierw wpisz imię i nazwisko.',
  savedUnread: 'Nie udało się odczytać zapamiętanego miejsca w tym kursie, więc zaczyna się od nowa.',
  platformDown: 'Platforma nie odpowiedziała: nie można tu zapisać wyników, a ten przebieg nie zostanie zachowany.',
};
