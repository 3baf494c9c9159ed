'use strict';
// The libraries greet on the console as they load and as their backends start, and standard output
// belongs to the helper's answers.

// Runs load with the console's log and warnings silenced until it returns, or until the promise it
// returns settles; its result as it is.
function quietly(load) {
  const { log, warn } = console;
  const restore = () => {
    console.log = log;
    console.warn = warn;
  };
  console.log = () => {};
  console.warn = () => {};
  let result;
  try {
    result = load();
  } catch (error) {
    restore();
    throw error;
  }
  if (result && typeof result.then === 'function') return result.finally(restore);
  restore();
  return result;
}

module.exports = { quietly };
