'use strict';
// The module "Cardivex" built beside this file.
module.exports = require('./cardivex.node');
