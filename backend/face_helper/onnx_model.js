'use strict';
// Writes a network as an ONNX model in memory, for ONNX Runtime to load: the nodes, their weights and
// the graph's inputs and outputs, in the protocol buffer encoding the format is defined in. Only what
// the face models need: float and int64 tensors, int, string and int-list attributes.

const FLOAT = 1;
const INT64 = 7;
const ATTRIBUTE_INT = 2;
const ATTRIBUTE_STRING = 3;
const ATTRIBUTE_INTS = 7;
const IR_VERSION = 7;
const OPSET = 13;

// The field numbers of the format's messages that these graphs use, as its schema (onnx.proto) gives
// them.
const MODEL = { irVersion: 1, producerName: 2, graph: 7, opsetImport: 8 };
const OPERATOR_SET = { domain: 1, version: 2 };
const GRAPH = { node: 1, name: 2, initializer: 5, input: 11, output: 12 };
const NODE = { input: 1, output: 2, name: 3, opType: 4, attribute: 5 };
const ATTRIBUTE = { name: 1, i: 3, s: 4, ints: 8, type: 20 };
const TENSOR = { dims: 1, dataType: 2, name: 8, rawData: 9 };
const VALUE_INFO = { name: 1, type: 2 };
const TYPE = { tensorType: 1 };
const TENSOR_TYPE = { elemType: 1, shape: 2 };
const SHAPE = { dim: 1 };
const DIMENSION = { dimValue: 1 };

// Protocol buffer encoding: each field a key (number and wire type) and its value. Nested messages
// are kept as they are and written once, into the one buffer of the whole model: the weights are most
// of its bytes, and copying them at every level of nesting would hold them several times.
class Message {
  constructor() {
    this.parts = [];
  }

  varint(field, value) {
    this.parts.push(key(field, 0), varint(BigInt(value)));
    return this;
  }

  bytes(field, bytes) {
    this.parts.push(key(field, 2), varint(BigInt(bytes.length)), bytes);
    return this;
  }

  string(field, text) {
    return this.bytes(field, Buffer.from(text, 'utf8'));
  }

  message(field, message) {
    this.parts.push(key(field, 2), varint(BigInt(message.size())), message);
    return this;
  }

  size() {
    if (this.length === undefined) {
      this.length = this.parts.reduce((sum, part) => sum + (part instanceof Message ? part.size() : part.length), 0);
    }
    return this.length;
  }

  writeInto(buffer, offset) {
    return this.parts.reduce((at, part) => {
      if (part instanceof Message) return part.writeInto(buffer, at);
      buffer.set(part, at);
      return at + part.length;
    }, offset);
  }

  encoded() {
    const buffer = Buffer.allocUnsafe(this.size());
    this.writeInto(buffer, 0);
    return buffer;
  }
}

function key(field, wireType) {
  return varint(BigInt(field * 8 + wireType));
}

function varint(value) {
  // Negative int64 values take ten bytes, as the encoding has them.
  let rest = BigInt.asUintN(64, value);
  const bytes = [];
  do {
    let byte = Number(rest & 0x7fn);
    rest >>= 7n;
    if (rest) byte |= 0x80;
    bytes.push(byte);
  } while (rest);
  return Buffer.from(bytes);
}

function tensorMessage(name, values, dims) {
  const message = new Message();
  dims.forEach((dim) => message.varint(TENSOR.dims, dim));
  message.varint(TENSOR.dataType, values instanceof BigInt64Array ? INT64 : FLOAT);
  message.string(TENSOR.name, name);
  return message.bytes(TENSOR.rawData, Buffer.from(values.buffer, values.byteOffset, values.byteLength));
}

function valueInfo(name, dims) {
  const shape = new Message();
  dims.forEach((dim) => shape.message(SHAPE.dim, new Message().varint(DIMENSION.dimValue, dim)));
  const tensorType = new Message().varint(TENSOR_TYPE.elemType, FLOAT).message(TENSOR_TYPE.shape, shape);
  return new Message().string(VALUE_INFO.name, name).message(VALUE_INFO.type, new Message().message(TYPE.tensorType, tensorType));
}

function attribute(name, value) {
  const message = new Message().string(ATTRIBUTE.name, name);
  if (Array.isArray(value)) {
    value.forEach((item) => message.varint(ATTRIBUTE.ints, item));
    return message.varint(ATTRIBUTE.type, ATTRIBUTE_INTS);
  }
  if (typeof value === 'string') return message.string(ATTRIBUTE.s, value).varint(ATTRIBUTE.type, ATTRIBUTE_STRING);
  return message.varint(ATTRIBUTE.i, value).varint(ATTRIBUTE.type, ATTRIBUTE_INT);
}

// A graph of one float input and float outputs, built node by node; each node's output gets a name of
// its own.
class OnnxGraph {
  constructor(inputName, inputDims) {
    this.inputs = [valueInfo(inputName, inputDims)];
    this.nodes = [];
    this.weights = [];
    this.outputs = [];
    this.count = 0;
  }

  name(prefix) {
    this.count += 1;
    return `${prefix}${this.count}`;
  }

  // A weight or other constant: Float32Array, or BigInt64Array for shapes and paddings.
  constant(values, dims) {
    const name = this.name('w');
    this.weights.push(tensorMessage(name, values, dims));
    return name;
  }

  // attributes: {name: int, [ints] or string}.
  node(opType, inputs, attributes = {}) {
    const output = this.name(opType);
    const message = new Message();
    inputs.forEach((input) => message.string(NODE.input, input));
    message.string(NODE.output, output).string(NODE.name, output).string(NODE.opType, opType);
    Object.entries(attributes).forEach(([name, value]) => message.message(NODE.attribute, attribute(name, value)));
    this.nodes.push(message);
    return output;
  }

  output(value, name, dims) {
    this.nodes.push(new Message().string(NODE.input, value).string(NODE.output, name).string(NODE.name, name)
      .string(NODE.opType, 'Identity'));
    this.outputs.push(valueInfo(name, dims));
  }

  model() {
    const graph = new Message();
    this.nodes.forEach((node) => graph.message(GRAPH.node, node));
    graph.string(GRAPH.name, 'graph');
    this.weights.forEach((weight) => graph.message(GRAPH.initializer, weight));
    this.inputs.forEach((input) => graph.message(GRAPH.input, input));
    this.outputs.forEach((output) => graph.message(GRAPH.output, output));
    return new Message()
      .varint(MODEL.irVersion, IR_VERSION)
      .string(MODEL.producerName, 'kestrela')
      .message(MODEL.graph, graph)
      .message(MODEL.opsetImport, new Message().string(OPERATOR_SET.domain, '').varint(OPERATOR_SET.version, OPSET))
      .encoded();
  }
}

module.exports = { OnnxGraph };
