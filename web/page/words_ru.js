// words_ru.js: the page's words in Russian, the keys of words.js's English table; a site holds
// it only for a course in that language (lectern-kit web leaves it out of the others).
'use strict';
(window.lecternWordTables = window.lecternWordTables || {}).ru = {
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
};
