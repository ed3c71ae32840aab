// words.js: every word the page and its scripts show or announce, in each language the page
// speaks; the course's language (<html lang>) picks the table, English stands in for the rest;
// and the part that puts them in the page.
'use strict';
(function () {
  // A translation adds its table under its language tag, with the keys of the English one;
  // a key it lacks is said in English, and marked so (lang="en") for a screen reader.
  const tables = {
    en: {
      lesson: 'Lesson: {0}',
      leftAt: 'You left this course at the lesson {0}.',
      leftSomewhere: 'You left this course at a lesson.',
      resume: 'Resume', startAgain: 'Start again', playAgain: 'Play again', leave: 'Leave',
      reader: 'Screen reader', enter: 'Enter', backspace: 'Backspace', esc: 'Esc',
      screen: 'Lesson screen', typing: 'Your answer',
      turn: 'Turn the phone sideways for a larger screen.',
      hintKeys: 'Type on the keyboard. Ctrl-C leaves the course; your place is kept.',
      hintTouch: 'Tap the screen to type. Leave ends the course; your place is kept.',
      typed: 'You typed: {0}',
      stopped: '\nthe player stopped: {0}\n',
      refused: 'The bookmark could not be used, so the course starts again.',
      fullScreen: 'Full screen', leaveFullScreen: 'Leave full screen',
      ownWindow: 'Open in its own window',
      movedAway: 'The course goes on in its own window.',
      blocked: 'The browser did not open the window: allow this site to open windows.',
      yourName: 'Your name', saveRecord: 'Save my record',
      saveUnfinished: 'Save my unfinished record',
      recordWhat: 'The file shows your teacher what you did: hand it in.',
      nameFirst: 'Type your name first.',
      savedUnread: 'The saved place in this course could not be read, so it starts again.',
      platformDown: 'The learning platform did not answer: your results cannot be saved ' +
        'here, and this play will not be kept.',
    },
    fr: {
      lesson: 'Leçon : {0}',
      leftAt: 'Vous avez quitté ce cours à la leçon {0}.',
      leftSomewhere: 'Vous avez quitté ce cours à une leçon.',
      resume: 'Reprendre', startAgain: 'Recommencer', playAgain: 'Rejouer', leave: 'Quitter',
      reader: "Lecteur d'écran", enter: 'Entrée', backspace: 'Effacer', esc: 'Échap',
      screen: 'Écran de la leçon', typing: 'Votre réponse',
      turn: "Tournez le téléphone pour agrandir l'écran.",
      hintKeys: 'Tapez au clavier. Ctrl-C quitte le cours ; votre place est gardée.',
      hintTouch: "Touchez l'écran pour taper. Quitter termine le cours ; votre place est gardée.",
      typed: 'Vous avez tapé : {0}',
      stopped: '\nle lecteur s\'est arrêté : {0}\n',
      refused: "Le signet n'a pas pu servir : le cours recommence.",
      fullScreen: 'Plein écran', leaveFullScreen: 'Quitter le plein écran',
      ownWindow: 'Ouvrir dans sa propre fenêtre',
      movedAway: 'Le cours continue dans sa propre fenêtre.',
      blocked: "Le navigateur n'a pas ouvert la fenêtre : autorisez ce site à ouvrir des fenêtres.",
      yourName: 'Votre nom', saveRecord: 'Enregistrer mon relevé',
      saveUnfinished: 'Enregistrer mon relevé inachevé',
      recordWhat: 'Le fichier montre à votre enseignant ce que vous avez fait : remettez-le-lui.',
      nameFirst: "Tapez d'abord votre nom.",
      savedUnread: "La place gardée dans ce cours n'a pas pu être lue : il recommence.",
      platformDown: "La plateforme d'apprentissage n'a pas répondu : vos résultats ne " +
        'peuvent pas être enregistrés ici, et ce passage ne sera pas gardé.',
    },
    de: {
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
    },
    pl: {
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
    },
    ru: {
      lesson: 'Урок: {0}',
      leftAt: 'Вы вышли из этого курса на уроке {0}.',
      leftSomewhere: 'Вы вышли из этого курса на одном из уроков.',
      resume: 'Продолжить', startAgain: 'Начать заново', playAgain: 'Ещё раз', leave: 'Выйти',
      reader: 'Чтение с экрана', enter: 'Ввод', backspace: 'Стереть', esc: 'Esc',
      screen: 'Экран урока', typing: 'Ваш ответ',
      turn: 'Поверните телефон горизонтально, чтобы экран стал крупнее.',
      hintKeys: 'Печатайте на клавиатуре. Ctrl-C выходит из курса; место запоминается.',
      hintTouch: 'Коснитесь экрана, чтобы печатать. «Выйти» завершает курс; место запоминается.',
      typed: 'Вы ввели: {0}',
      stopped: '\nкурс остановлен: {0}\n',
      refused: 'Закладкой не удалось воспользоваться, поэтому курс начинается заново.',
      fullScreen: 'Во весь экран', leaveFullScreen: 'Выйти из полноэкранного режима',
      ownWindow: 'Открыть в отдельном окне',
      movedAway: 'Курс продолжается в отдельном окне.',
      blocked: 'Браузер не открыл окно: разрешите этому сайту открывать окна.',
      yourName: 'Ваше имя', saveRecord: 'Сохранить мою запись',
      saveUnfinished: 'Сохранить мою незаконченную запись',
      recordWhat: 'Файл показывает учителю, что вы сделали: сдайте его.',
      nameFirst: 'Сначала введите своё имя.',
      savedUnread: 'Запомненное место в этом курсе не удалось прочитать, поэтому он начинается заново.',
      platformDown: 'Учебная платформа не ответила: ваши результаты здесь не сохранятся, и это прохождение не будет сохранено.',
    },
    el: {
      lesson: 'Ενότητα: {0}',
      leftAt: 'Αφήσατε αυτό το μάθημα στην ενότητα {0}.',
      leftSomewhere: 'Αφήσατε αυτό το μάθημα σε μια ενότητα.',
      resume: 'Συνέχεια', startAgain: 'Από την αρχή', playAgain: 'Ξανά', leave: 'Έξοδος',
      reader: 'Αναγνώστης οθόνης', enter: 'Enter', backspace: 'Διαγραφή', esc: 'Esc',
      screen: 'Οθόνη της ενότητας', typing: 'Η απάντησή σας',
      turn: 'Γυρίστε το τηλέφωνο οριζόντια για μεγαλύτερη οθόνη.',
      hintKeys: 'Πληκτρολογήστε. Το Ctrl-C κλείνει το μάθημα· η θέση σας κρατιέται.',
      hintTouch: 'Αγγίξτε την οθόνη για να γράψετε. Η Έξοδος κλείνει το μάθημα· η θέση σας κρατιέται.',
      typed: 'Γράψατε: {0}',
      stopped: '\nτο μάθημα σταμάτησε: {0}\n',
      refused: 'Ο σελιδοδείκτης δεν ήταν χρήσιμος, οπότε το μάθημα ξεκινά από την αρχή.',
      fullScreen: 'Πλήρης οθόνη', leaveFullScreen: 'Έξοδος από την πλήρη οθόνη',
      ownWindow: 'Άνοιγμα σε δικό του παράθυρο',
      movedAway: 'Το μάθημα συνεχίζεται στο δικό του παράθυρο.',
      blocked: 'Ο φυλλομετρητής δεν άνοιξε το παράθυρο: επιτρέψτε σε αυτόν τον ιστότοπο να ανοίγει παράθυρα.',
      yourName: 'Το όνομά σας', saveRecord: 'Αποθήκευση της καταγραφής μου',
      saveUnfinished: 'Αποθήκευση της ημιτελούς καταγραφής μου',
      recordWhat: 'Το αρχείο δείχνει στον δάσκαλό σας τι κάνατε: παραδώστε το.',
      nameFirst: 'Γράψτε πρώτα το όνομά σας.',
      savedUnread: 'Η θέση που κρατήθηκε σε αυτό το μάθημα δεν διαβάστηκε, οπότε ξεκινά από την αρχή.',
      platformDown: 'Η πλατφόρμα μάθησης δεν απάντησε: τα αποτελέσματά σας δεν μπορούν να αποθηκευτούν εδώ, και αυτή η διαδρομή δεν θα κρατηθεί.',
    },
  };
  const lang = (document.documentElement.lang || 'en').toLowerCase();
  const own = tables[lang] || tables[lang.split('-')[0]] || null;
  const table = own || tables.en;
  const english = lang.split('-')[0] === 'en';

  // Whether `key` is said in English on a page of another language (one without a table
  // says every key so).
  const stands = (key) => !english && (own === null || own[key] === undefined);
  // The words of `key`, {0} and the like replaced by `args`.
  function say(key, ...args) {
    const text = table[key] !== undefined ? table[key] : tables.en[key];
    if (text === undefined) throw new Error('no words for ' + key);
    return text.replace(/\{(\d)\}/g, (m, i) => args[i]);
  }

  // The page's parts reach the table here (this script runs before theirs).
  window.lecternWords = {
    say,
    // Sets the text of `element` to the words of `key`, marked as English where they
    // stand in for the page's language.
    put(element, key, ...args) {
      element.textContent = say(key, ...args);
      if (stands(key)) element.setAttribute('lang', 'en');
      else element.removeAttribute('lang');
    },
    // Sets the attribute `name` (an accessible name) of `element` likewise.
    label(element, name, key) {
      element.setAttribute(name, say(key));
      if (stands(key)) element.setAttribute('lang', 'en');
    },
    english: stands,
    // For the tests: the keys and the languages the table holds.
    keys: () => Object.keys(tables.en),
    languages: () => Object.keys(tables),
  };
})();

// The words part: the page's words put in at once (its controls, its hint for touch or
// keys, the course's title), and the lesson under way in the header.
window.lectern.load((function () {
  const words = window.lecternWords;
  const touchOnly = window.matchMedia('(hover: none) and (pointer: coarse)');
  const off = new AbortController();
  let page = null;
  let heard = [];

  const hint = () => words.put(page.$('hint'), touchOnly.matches ? 'hintTouch' : 'hintKeys');
  function where(lesson) {
    if (lesson === null) page.change(page.$('where'), 'textContent', '');
    else words.put(page.$('where'), 'lesson', lesson);
  }

  return {
    activate(p) {
      page = p;
      for (const el of document.querySelectorAll('[data-word]')) words.put(el, el.dataset.word);
      hint();
      touchOnly.addEventListener('change', hint, { signal: off.signal });
      document.title = window.lecternCourse.title;
      page.$('title').textContent = window.lecternCourse.title;
      heard = [page.on('start', (start) => where(start.lesson)), page.on('lesson', where)];
    },
    dispose() {
      for (const h of heard) h.dispose();
      off.abort();
    },
  };
})());
